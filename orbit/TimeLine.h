#pragma once
// TimeLine: the horizontal time ruler under the satellite views. Slots of `stepSeconds` each
// (ten minutes times `curTimeScale`) carry clock labels around the centre time; label 6 marks the
// start of the slot that holds it. The ruler follows the current time once a second, can be
// dragged into the past (right) or the future (left), and can run forward in fast motion (30 s of
// simulated time per frame, reported in 3-second steps). Every change made by dragging or fast
// motion is reported to `onDrag`; following the clock and SetTime report nothing.
//
// Scene setup: the component sits on the ruler's visible rectangle, which receives the drags;
// `s_rect` is the content sliding inside it, laid out with the slot objects `items`; `timeTexts`
// are the slots' labels from left to right (at least seven, for label 6).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/time/DateTime.h"
#include "engine/ui/EventInterfaces.h"
#include "script/Callback.h"

namespace engine {
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace vantaro {

class TimeLine : public engine::MonoBehaviour,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler {
 public:
  static constexpr int kCenterLabel = 6;
  static constexpr int kSecondsPerSlot = 600;
  static constexpr int kFastSteps = 10;
  static constexpr int kFastStepSeconds = 3;

  static void DeclareFields(engine::FieldList<TimeLine>& f);

  std::vector<engine::Ref<engine::Transform>> items;
  std::vector<engine::Ref<engine::Text>> timeTexts;
  engine::Ref<engine::RectTransform> s_rect;
  float itemWidth = 0.0f;
  engine::DateTime centerTime;
  script::Callback<void()> onStartDrag;
  script::Callback<void(engine::DateTime)> onDrag;
  bool isPause = true;
  bool isAuto = false;
  float tempTime = 1.0f;
  int32_t curTimeScale = 1;
  int32_t stepSeconds = kSecondsPerSlot;
  int32_t indexInDay = 0;

  void Init(script::Callback<void()> _onStartDrag, script::Callback<void(engine::DateTime)> _onDrag);
  // Takes `curTimeScale` (which must be at least 1) and redraws. Throws std::invalid_argument for
  // a scale below 1 or too large, keeping the current step.
  void SetTimeScale();
  void SetIsPause(bool _isPause);
  void SetTime(const engine::DateTime& _dt);
  void SetAuto(bool _isAuto);
  // "08:30", or "08:30(+1)" on another day (Tools::GetTimeString).
  std::string GetCenterTimeString() const;
  // The centre time as a timestamp (Tools::DTToSp: Unix time, truncated toward zero).
  int64_t GetCenterTimeSp() const;

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  // Places the content and writes the labels for the centre time.
  void SetPos();
};

}  // namespace vantaro
