#pragma once
// LoopListViewItem2: one cell of a recycling list view. The list view sets its index and place;
// whoever fills the cell keeps its filling component (or any object) in UserObjectData.
#include <string>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {

class LoopListView2;
class RectTransform;

class LoopListViewItem2 : public MonoBehaviour {
 public:
  std::string typeName() const override { return "LoopListViewItem2"; }

  // The item index it shows now (-1 while it waits in the pool).
  int ItemIndex = -1;
  // A number unique among the items of its list view, kept across recycling.
  int ItemId = -1;
  Ref<Object> UserObjectData;
  int UserIntData1 = 0;
  int UserIntData2 = 0;
  std::string UserStringData1;
  std::string UserStringData2;
  // Along the list's direction: the signed distance of its centre from the viewport's centre
  // (positive further along the list), as of the last UpdateAllShownItemSnapData.
  float DistanceWithViewPortSnapCenter = 0.0f;

  const std::string& ItemPrefabName() const { return prefabName_; }
  float Padding() const { return padding_; }
  LoopListView2* ParentListView() const;
  RectTransform* CachedRectTransform() const;

 private:
  friend class LoopListView2;
  std::string prefabName_;
  float padding_ = 0.0f;
  Ref<LoopListView2> parent_;
};

}  // namespace engine
