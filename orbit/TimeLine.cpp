/*
 * Keeps a centre time and turns it into a content offset and clock labels. The clock, dragging,
 * fast motion and SetTime all move that time and end in SetPos, which updates the display. Awake
 * measures the slot width that SetPos and OnDrag scale by, and Init stores the callbacks and
 * starts following the clock. In Update fast motion takes precedence over isPause.
 */
#include "orbit/TimeLine.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tools/Tools.h"

namespace vantaro {

void TimeLine::DeclareFields(engine::FieldList<TimeLine>& f) {
  f("items", &TimeLine::items)("timeTexts", &TimeLine::timeTexts)("s_rect", &TimeLine::s_rect)(
      "curTimeScale", &TimeLine::curTimeScale);
}

namespace {
// The upper bound keeps scale times 600 within int32_t: 3579139 gives 2147483400, and one more
// would overflow.
bool ValidScale(int32_t scale) {
  return scale >= 1 && scale <= std::numeric_limits<int32_t>::max() / TimeLine::kSecondsPerSlot;
}
}  // namespace

void TimeLine::Awake() {
  // An invalid scale is passed over here and leaves the step as it is; SetTimeScale, which Init
  // calls, throws for it.
  if (ValidScale(curTimeScale)) stepSeconds = curTimeScale * kSecondsPerSlot;
  auto* rect = dynamic_cast<engine::RectTransform*>(transform());
  const engine::Vector2 size = rect ? rect->rect().size() : engine::Vector2();
  itemWidth = size.x * 0.125f;
  for (const auto& item : items) {
    engine::Transform* slot = item.get();
    if (slot == nullptr) continue;
    engine::GameObject* go = slot->gameObject();
    auto* layout = go->GetComponent<engine::LayoutElement>();
    if (layout == nullptr) layout = go->AddComponent<engine::LayoutElement>();
    if (layout == nullptr) continue;
    layout->minWidth = itemWidth;
    layout->minHeight = size.y;
  }
}

void TimeLine::Init(script::Callback<void()> _onStartDrag, script::Callback<void(engine::DateTime)> _onDrag) {
  onStartDrag = std::move(_onStartDrag);
  onDrag = std::move(_onDrag);
  isPause = false;
  tempTime = 1.0f;
  centerTime = Tools::GetDateTimeNow();
  SetTimeScale();
}

void TimeLine::SetPos() {
  // At 08:34 with 600-second slots, a is 30840: slot 51 starts at 08:30, and the remaining 240
  // seconds shift the content left by 0.4 of a slot.
  const int a = Tools::GetSecondInDay(centerTime);
  indexInDay = a / stepSeconds;
  if (engine::RectTransform* content = s_rect.get())
    content->SetAnchoredPosition({-itemWidth * static_cast<float>(a % stepSeconds) / static_cast<float>(stepSeconds), 0.0f});
  const engine::DateTime slotStart = centerTime.Date().AddSeconds(static_cast<double>(stepSeconds) * indexInDay);
  for (size_t i = 0; i < timeTexts.size(); ++i) {
    engine::Text* label = timeTexts[i].get();
    if (label == nullptr) continue;
    // The cast to int gives labels left of the centre a negative offset; in size_t the subtraction
    // would wrap.
    const double offset = static_cast<double>(stepSeconds) * (static_cast<int>(i) - kCenterLabel);
    label->text = Tools::GetTimeString(slotStart.AddSeconds(offset));
  }
}

void TimeLine::Update() {
  if (isAuto) {
    // The callback may destroy this component, so self is tested before isAuto or another member
    // is touched again.
    const engine::Ref<TimeLine> self(this);
    for (int i = 0; i < kFastSteps; ++i) {
      centerTime = centerTime.AddSeconds(kFastStepSeconds);
      SetPos();
      if (onDrag) {
        const auto report = onDrag;  // the callback may replace it
        report(centerTime);
        // The script may have stopped fast motion or ended the ruler meanwhile.
        if (!self || !isAuto) break;
      }
    }
    return;
  }
  if (isPause) return;
  tempTime += engine::Time::deltaTime();
  if (tempTime < 1.0f) return;
  tempTime = 0.0f;
  centerTime = Tools::GetDateTimeNow();
  SetPos();
}

void TimeLine::SetTimeScale() {
  if (!ValidScale(curTimeScale))
    throw std::invalid_argument("TimeLine: curTimeScale " + std::to_string(curTimeScale) +
                                " must be a whole number of slots from 1");
  stepSeconds = curTimeScale * kSecondsPerSlot;
  SetPos();
}

void TimeLine::SetIsPause(bool _isPause) {
  isPause = _isPause;
  // With a full second already counted, the next Update that follows the clock refreshes at once.
  tempTime = 1.0f;
}

void TimeLine::SetTime(const engine::DateTime& _dt) {
  centerTime = _dt;
  SetPos();
}

void TimeLine::SetAuto(bool _isAuto) { isAuto = _isAuto; }

std::string TimeLine::GetCenterTimeString() const { return Tools::GetTimeString(centerTime); }

int64_t TimeLine::GetCenterTimeSp() const {
  return Tools::DTToSp(centerTime);
}

void TimeLine::OnBeginDrag(engine::PointerEventData&) {
  // The ruler stays paused when the drag ends, until SetIsPause(false) or Init resumes it.
  isPause = true;
  if (onStartDrag) {
    const auto report = onStartDrag;
    report();
  }
}

void TimeLine::OnDrag(engine::PointerEventData& eventData) {
  // Without a slot width there is no scale to turn movement into time.
  if (!(itemWidth > 0.0f)) return;
  // With slots 100 wide, moving right by 50 gives -0.5 slots, which is 300 seconds earlier at a
  // 600-second step.
  const float slots = -eventData.delta.x / itemWidth;
  centerTime = centerTime.AddSeconds(static_cast<double>(slots) * stepSeconds);
  SetPos();
  if (onDrag) {
    const auto report = onDrag;
    report(centerTime);
  }
}

void TimeLine::OnEndDrag(engine::PointerEventData&) {}

}  // namespace vantaro
