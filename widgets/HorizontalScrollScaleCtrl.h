#pragma once
// HorizontalScrollScaleCtrl: items of a horizontal recycling list view shrink with their distance
// from the view's snap centre: scale clamp(1 - |distance| / 1080, 0.4, 1) on each item's first child.
#include "engine/json/Fields.h"
#include "engine/listview/LoopListView2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace vantaro {

class HorizontalScrollScaleCtrl : public engine::MonoBehaviour {
 public:
  static constexpr float kFullDistance = 1080.0f;
  static constexpr float kMinScale = 0.4f;

  std::string typeName() const override { return "HorizontalScrollScaleCtrl"; }
  static void DeclareFields(engine::FieldList<HorizontalScrollScaleCtrl>& f);

  engine::Ref<engine::LoopListView2> mLoopListView;
  bool isScale = false;

  void SetIsScaler(bool _isScale) { isScale = _isScale; }
  // The scale for a distance from the snap centre.
  static float ScaleAt(float distance);

  void LateUpdate() override;
};

}  // namespace vantaro
