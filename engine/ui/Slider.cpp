/*
 * Turns pointer positions into a clamped value and shows that value through the anchors of the
 * fill and handle. Presses and drags go through MoveTo to a fraction of the track, then through
 * SetNormalizedValue to Set, which stores the value, updates the visuals and notifies. Changes to
 * the limits or to whole numbers pass the current value through Set again so that it fits the new
 * rules.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/json/Fields.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {


void Slider::DeclareFields(FieldList<Slider>& f) {
  f.Inherit<Selectable>();
  // The value is clamped to the limits held when it is set, so it stands after them: 50 set while
  // the range is still 0 to 1 would become 1.
  f("fillRect", &Slider::fillRect)("handleRect", &Slider::handleRect)("direction", &Slider::direction)(
      "minValue", &Slider::minValue, &Slider::SetMinValue)("maxValue", &Slider::maxValue, &Slider::SetMaxValue)(
      "wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)("value", &Slider::value,
                                                                       &Slider::SetValueWithoutNotify);
}

float Slider::Clamp(float value) const {
  // std::clamp needs its bounds in order, so the limits are sorted here and minValue may be the
  // larger one.
  float v = std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::Set(float value, bool notify) {
  const float v = Clamp(value);
  // Compared after clamping, so pushing further against a limit does not call listeners again.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(v);
}

void Slider::SetMinValue(float value) {
  minValue_ = value;
  Set(value_, true);
  // Set returns early if the value still fits, yet its place on the track has changed: 5 in 0 to
  // 10 sits at 0.5, but in -10 to 10 at 0.75.
  UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
  maxValue_ = value;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  if (Mathf::Approximately(minValue_, maxValue_)) return 0.0f;
  return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float value) { SetValue(Mathf::Lerp(minValue_, maxValue_, value)); }

void Slider::OnEnable() { UpdateVisuals(); }

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.get()) {
    Vector2 aMin = Vector2::zero(), aMax = Vector2::one();
    // At n = 0.25 a reversed fill spans 0.75 to 1 and a normal one 0 to 0.25. The other axis stays
    // stretched over the parent.
    if (reversed) aMin[axis] = 1.0f - n;
    else aMax[axis] = n;
    fill->SetAnchorMin(aMin);
    fill->SetAnchorMax(aMax);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 aMin = Vector2::zero(), aMax = Vector2::one();
    aMin[axis] = aMax[axis] = reversed ? 1.0f - n : n;
    handle->SetAnchorMin(aMin);
    handle->SetAnchorMax(aMax);
  }
}

void Slider::MoveTo(const PointerEventData& eventData) {
  RectTransform* area = nullptr;
  // The anchors of the handle and fill are fractions of their parent, so the pointer is measured
  // in that same rectangle; the slider's own is the last resort.
  if (RectTransform* handle = handleRect.get()) area = dynamic_cast<RectTransform*>(handle->parent());
  if (area == nullptr)
    if (RectTransform* fill = fillRect.get()) area = dynamic_cast<RectTransform*>(fill->parent());
  if (area == nullptr) area = dynamic_cast<RectTransform*>(transform());
  if (area == nullptr) return;
  const auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData.position,
                                                                              eventData.pressEventCamera());
  if (!local) return;
  const Rect r = area->rect();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const float size = vertical ? r.height : r.width;
  if (size <= 0.0f) return;
  // In an area 200 wide with its pivot in the middle, a local x of 50 gives (50 + 100) / 200 =
  // 0.75, or 0.25 when reversed. Points beyond the ends give 0 or 1.
  float n = std::clamp(((vertical ? local->y - r.yMin() : local->x - r.xMin())) / size, 0.0f, 1.0f);
  if (reversed) n = 1.0f - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  MoveTo(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
  // Checked on each event, so a slider that stops being interactable in mid-drag stops following
  // the pointer.
  if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  MoveTo(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

}  // namespace engine
