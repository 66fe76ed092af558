/*
 * Stores the instant to show in `dt` and derives the model's y angle from it. Update does this
 * from the clock at intervals, while SetTimeDiff, SetTime and resuming from a pause do it at once.
 * SetRotation must follow each change of `dt`, or the model keeps showing the old instant.
 */
#include "orbit/Earth.h"

#include "engine/loop/Time.h"
#include "engine/object/Transform.h"
#include "orbit/EarthRotation.h"
#include "tools/Tools.h"

namespace vantaro {

void Earth::DeclareFields(engine::FieldList<Earth>& f) {
  f("rotation", &Earth::rotation)("updateTime", &Earth::updateTime)("isPause", &Earth::isPause)(
      "timeDiff", &Earth::timeDiff);
}

// The model turns backwards by the Earth frame's angle, the rule every conversion shares.
float Earth::AngleAt(const engine::DateTime& dt) { return static_cast<float>(-EarthRotation::AngleDegrees(dt)); }

namespace {
engine::DateTime Plus(const engine::DateTime& dt, int64_t seconds) {
  return dt.AddSeconds(static_cast<double>(seconds));
}
}  // namespace

engine::DateTime Earth::NowPlusOffset() const { return Plus(Tools::GetDateTimeNow(), timeDiff); }

void Earth::SetRotation() {
  rotation.y = AngleAt(dt);
  transform()->SetLocalEulerAngles(rotation);
}

void Earth::Update() {
  if (isPause) return;
  // `tempTime` starts at 1, so with the default interval the first running frame refreshes at
  // once. After that, frames of 0.4 seconds refresh at 1.2, and the surplus is dropped.
  tempTime += engine::Time::deltaTime();
  if (tempTime < updateTime) return;
  tempTime = 0.0f;
  dt = NowPlusOffset();
  SetRotation();
}

void Earth::SetTimeDiff(int64_t _timeDiff) {
  // An offset that leaves the calendar is refused before anything changes.
  dt = Plus(Tools::GetDateTimeNow(), _timeDiff);
  timeDiff = _timeDiff;
  SetRotation();
}

void Earth::SetUpdateTime(float _updateTime) { updateTime = _updateTime; }

void Earth::SetIsPause(bool _isPause) {
  isPause = _isPause;
  if (isPause) return;
  dt = NowPlusOffset();
  SetRotation();
}

void Earth::SetTime(const engine::DateTime& _dt) {
  dt = Plus(_dt, timeDiff);
  SetRotation();
}

}  // namespace vantaro
