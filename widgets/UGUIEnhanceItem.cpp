/*
 * Tells taps from drags and holds on a carousel item and reports its index through one callback. A
 * press stores time and position; the release compares both with the limits, lets the base class
 * handle the click, then runs the callback. SetSelectState runs the same callback when the item
 * becomes the centre.
 */
#include "widgets/UGUIEnhanceItem.h"

#include "core/LuaBehaviour.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Text.h"

namespace vantaro {


void UGUIEnhanceItem::DeclareFields(engine::FieldList<UGUIEnhanceItem>& f) {
  f.Inherit<engine::EnhanceItem>();
  f("clickTime", &UGUIEnhanceItem::clickTime)("clickDis", &UGUIEnhanceItem::clickDis)(
      "callBackIndex", &UGUIEnhanceItem::callBackIndex)("text", &UGUIEnhanceItem::text)("behave", &UGUIEnhanceItem::behave);
}

void UGUIEnhanceItem::SetAction(script::Callback<void(int)> ac, int index) {
  gameObject()->SetName(std::to_string(index));
  onClickAction = std::move(ac);
  callBackIndex = index;
}

void UGUIEnhanceItem::SetItemDepth(float depthCurveValue, int, float itemCount) {
  // The cast drops the fraction: a curve value of 0.5 with 5 items gives 2.5, so sibling place 2.
  const int place = static_cast<int>(depthCurveValue * itemCount);
  if (transform()->parent() != nullptr) transform()->SetSiblingIndex(place);
}

void UGUIEnhanceItem::SetSelectState(bool isCenter) {
  if (isCenter && onClickAction) {
    // The call runs on a local copy, so an action that replaces onClickAction, for example through
    // SetAction, does not destroy the callable while it runs.
    const script::Callback<void(int)> action = onClickAction;
    action(callBackIndex);
  }
}

void UGUIEnhanceItem::OnPointerDown(engine::PointerEventData&) {
  onDownTime = engine::DateTime::Now();
  onDownPos = engine::Input::mousePosition();
}

void UGUIEnhanceItem::OnPointerUp(engine::PointerEventData&) {
  const double held = (engine::DateTime::Now() - onDownTime).TotalSeconds();
  const float moved = (engine::Input::mousePosition() - onDownPos).magnitude();
  // Both limits are exclusive, and only the start and end points are compared: a pointer that
  // wanders off and returns in time still counts as a tap.
  if (held >= clickTime || moved >= clickDis) return;
  OnClickEnhanceItem();
  if (onClickAction) {
    const script::Callback<void(int)> action = onClickAction;
    action(callBackIndex);
  }
}

}  // namespace vantaro
