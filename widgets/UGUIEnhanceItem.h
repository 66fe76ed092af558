#pragma once
// UGUIEnhanceItem: the app's carousel item. A tap (released within 0.5 s, moved less than 10
// pixels) glides it to the centre and reports its index; becoming the centre reports it too; its
// place among its siblings follows the depth curve, so items near the centre draw in front.
#include <string>

#include "engine/carousel/EnhanceScrollView.h"
#include "engine/math/Vector3.h"
#include "engine/time/DateTime.h"
#include "engine/ui/EventInterfaces.h"
#include "script/Callback.h"

namespace engine {
class Text;
}

namespace vantaro {

class LuaBehaviour;

class UGUIEnhanceItem : public engine::EnhanceItem, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  std::string typeName() const override { return "UGUIEnhanceItem"; }
  static void DeclareFields(engine::FieldList<UGUIEnhanceItem>& f);

  float clickTime = 0.5f;
  float clickDis = 10.0f;
  engine::DateTime onDownTime;
  engine::Vector3 onDownPos;
  script::Callback<void(int)> onClickAction;
  int callBackIndex = 0;
  engine::Ref<engine::Text> text;
  engine::Ref<LuaBehaviour> behave;

  // Names the item's object with `index` and keeps both.
  void SetAction(script::Callback<void(int)> ac, int index);
  void SetItemDepth(float depthCurveValue, int depthFactor, float itemCount) override;
  void SetSelectState(bool isCenter) override;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
};

}  // namespace vantaro
