/*
 * Rescales the first child of each shown list item once per frame, after the regular updates,
 * while isScale is on. The list refreshes its items' snap distances, then ScaleAt turns each
 * distance into a scale.
 */
#include "widgets/HorizontalScrollScaleCtrl.h"

#include <algorithm>
#include <cmath>

#include "engine/listview/LoopListViewItem2.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"

namespace vantaro {


void HorizontalScrollScaleCtrl::DeclareFields(engine::FieldList<HorizontalScrollScaleCtrl>& f) {
  f("mLoopListView", &HorizontalScrollScaleCtrl::mLoopListView)("isScale", &HorizontalScrollScaleCtrl::isScale);
}

// The sign is dropped, so both sides shrink alike: 270 away gives 1 - 270/1080 = 0.75, and from
// 648 outwards the floor of 0.4 holds.
float HorizontalScrollScaleCtrl::ScaleAt(float distance) {
  return std::clamp(1.0f - std::fabs(distance) / kFullDistance, kMinScale, 1.0f);
}

void HorizontalScrollScaleCtrl::LateUpdate() {
  engine::LoopListView2* list = mLoopListView.get();
  if (!isScale || list == nullptr || list->ShownItemCount() == 0) return;
  list->UpdateAllShownItemSnapData();
  for (int i = 0; i < list->ShownItemCount(); ++i) {
    engine::LoopListViewItem2* item = list->GetShownItemByIndex(i);
    if (item == nullptr || item->transform()->childCount() == 0) continue;
    const float s = ScaleAt(item->DistanceWithViewPortSnapCenter);
    item->transform()->GetChild(0)->SetLocalScale(engine::Vector3(s, s, 1.0f));
  }
}

}  // namespace vantaro
