// The Earth turned to the time of day of the instant shown.
#include "orbit/Earth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/scene/SceneFile.h"
#include "orbit/EarthRotation.h"
#include "orbit/OrbitViewComponents.h"
#include "tests/orbit/ViewTesting.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

using engine::DateTime;
using engine::Quaternion;

// -360 * (seconds of the day) / 86164.
float Expected(int h, int m, int s) { return static_cast<float>(-360.0 * (h * 3600 + m * 60 + s) / 86164.0); }

// The clock is set to 06:00 before the component is created, so a test that doesn't move the clock
// expects the angle of 06:00, plus any offset it sets.
class EarthTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  EarthTest() {
    clock.Set(DateTime(2024, 5, 1, 6, 0, 0));
    earth = engine::GameObject::Create("Earth")->AddComponent<Earth>();
  }
  float Y() const { return earth->rotation.y; }
  // Compares the transform itself with the angle, where Y() reads only the component's field. The
  // tilts come from the field, and comparing quaternions makes angles a whole turn apart equal.
  bool ModelShows(float y) const {
    return Quaternion::Angle(earth->transform()->localRotation(), Quaternion::Euler(earth->rotation.x, y, earth->rotation.z)) < 1e-2f;
  }

  testing::StillClock clock;
  Earth* earth = nullptr;
};

TEST_F(EarthTest, TheAngleIsTheTimeOfDayOverASiderealDay) {
  struct Case {
    DateTime at;
    float y;
  };
  earth->SetIsPause(true);
  // 06:00 is 21600 s, so -360 * 21600 / 86164 = -90.2465. The case with 999 ms would be off by
  // 0.004 degrees, more than the tolerance, if milliseconds counted. 23:59:59 gives about -360.98,
  // which shows that the angle is not wrapped to one turn.
  for (const Case& c : {Case{DateTime(2024, 5, 1, 6, 0, 0), -90.2465f}, Case{DateTime(2024, 5, 1, 0, 0, 0), 0.0f},
                        Case{DateTime(1999, 12, 31, 6, 0, 0, 999), -90.2465f},
                        Case{DateTime(2030, 1, 2, 23, 59, 59), Expected(23, 59, 59)},
                        Case{DateTime(2024, 5, 1, 12, 0, 0), Expected(12, 0, 0)}}) {
    earth->SetTime(c.at);
    EXPECT_NEAR(Y(), c.y, 1e-3) << c.at.ToString("yyyy-MM-dd HH:mm:ss.fff");
    EXPECT_TRUE(ModelShows(c.y)) << c.at.ToString("HH:mm:ss");
  }
  // Ties the helper to the literal value, since the other tests rely on Expected alone.
  EXPECT_NEAR(Expected(6, 0, 0), -90.2465f, 1e-3);
}

TEST_F(EarthTest, FollowsTheClockFromTheFirstFrameAndRefreshesEverySecond) {
  Step();
  EXPECT_NEAR(Y(), Expected(6, 0, 0), 1e-3) << "not paused at creation; the timer starts full";
  EXPECT_TRUE(ModelShows(Y()));
  clock.Set(DateTime(2024, 5, 1, 12, 0, 0));
  // Quarter seconds add up exactly in binary, so the fourth frame reaches 1.0 without rounding
  // error.
  RunFrames(3, 0.25);
  EXPECT_NEAR(Y(), Expected(6, 0, 0), 1e-3) << "three quarters of a second: not yet";
  Step(0.25);
  EXPECT_NEAR(Y(), Expected(12, 0, 0), 1e-3);

  earth->SetUpdateTime(3);
  clock.Set(DateTime(2024, 5, 1, 18, 0, 0));
  // Eleven frames make 2.75 s, and the twelfth reaches the new period of 3 s.
  RunFrames(11, 0.25);
  EXPECT_NEAR(Y(), Expected(12, 0, 0), 1e-3);
  Step(0.25);
  EXPECT_NEAR(Y(), Expected(18, 0, 0), 1e-3);
}

TEST_F(EarthTest, TheOffsetIsAddedToEveryInstant) {
  earth->SetTimeDiff(3600);
  EXPECT_NEAR(Y(), Expected(7, 0, 0), 1e-3) << "at once";
  Step();
  EXPECT_NEAR(Y(), Expected(7, 0, 0), 1e-3);
  earth->SetTime(DateTime(2024, 5, 1, 1, 30, 0));
  EXPECT_NEAR(Y(), Expected(2, 30, 0), 1e-3);
  // The new offset is applied to the clock's 06:00, giving 23:00. Applied to the 01:30 set just
  // before, it would give 18:30.
  earth->SetTimeDiff(-7 * 3600);
  EXPECT_NEAR(Y(), Expected(23, 0, 0), 1e-3) << "the day before";

  // 2^50 seconds is more than 35 million years, so the shifted instant cannot be represented and
  // the call throws.
  EXPECT_THROW(earth->SetTimeDiff(int64_t{1} << 50), std::exception);
  EXPECT_EQ(earth->timeDiff, -7 * 3600) << "an offset off the calendar changes nothing";
  // One full second brings another timed refresh, which must still use the old offset.
  RunFrames(4, 0.25);
  EXPECT_NEAR(Y(), Expected(23, 0, 0), 1e-3);
}

TEST_F(EarthTest, PausedItShowsOnlyWhatSetTimeSetsAndResumesAtOnce) {
  Step();
  earth->SetIsPause(true);
  clock.Set(DateTime(2024, 5, 1, 9, 0, 0));
  // Three seconds would hold three refreshes if the component were not paused.
  RunFrames(12, 0.25);
  EXPECT_NEAR(Y(), Expected(6, 0, 0), 1e-3);
  earth->SetTime(DateTime(2001, 2, 3, 3, 0, 0));
  EXPECT_NEAR(Y(), Expected(3, 0, 0), 1e-3) << "SetTime works while paused; the date does not matter";
  RunFrames(4, 0.25);
  EXPECT_NEAR(Y(), Expected(3, 0, 0), 1e-3);
  // No frame runs between this call and the check, so resuming itself has to read the clock.
  earth->SetIsPause(false);
  EXPECT_NEAR(Y(), Expected(9, 0, 0), 1e-3) << "resumed at once";
}

TEST_F(EarthTest, WithSiderealTimeOnItTurnsAsTheEarthFrameDoes) {
  EarthRotation::SetUseSiderealTime(true);
  earth->SetIsPause(true);
  earth->SetTimeDiff(60);
  const DateTime a(2024, 5, 1, 6, 0, 0);
  earth->SetTime(a);
  const float ya = Y();
  EXPECT_NEAR(ya, -EarthRotation::AngleDegrees(a.AddSeconds(60)), 1e-3);
  EXPECT_TRUE(ModelShows(ya));
  // 184 days at 0.9856 degrees a day shift the sidereal angle by about 181 degrees. Even if the
  // angles are wrapped, the gap stays far above 100.
  earth->SetTime(DateTime(2024, 11, 1, 6, 0, 0));
  EXPECT_GT(std::abs(Y() - ya), 100.0f) << "the date matters for sidereal time";
  EarthRotation::SetUseSiderealTime(false);
  earth->SetTime(a);
  // The 60 s offset is still in force, hence 06:01. The same instant now gives the clock angle
  // again, so the mode is read at each SetTime.
  EXPECT_NEAR(Y(), Expected(6, 1, 0), 1e-3);
}

TEST(EarthScene, ConfiguredTiltsStayWhileYTurns) {
  testsupport::Harness h;
  testing::StillClock clock;
  clock.Set(DateTime(2024, 5, 1, 6, 0, 0));
  // The scene loader has to know the type name "Earth" before the JSON that uses it is
  // instantiated.
  RegisterOrbitViewComponents();
  engine::GameObject* go = engine::InstantiateFromJson(
      R"({"name": "Earth", "components": [{"type": "Earth", "fields": {"rotation": {"x": 10, "y": 0, "z": 5}, "updateTime": 0.5}}]})");
  auto* earth = go->GetComponent<Earth>();
  ASSERT_NE(earth, nullptr);
  EXPECT_EQ(earth->updateTime, 0.5f);
  h.Step();
  EXPECT_EQ(earth->rotation.x, 10.0f);
  EXPECT_EQ(earth->rotation.z, 5.0f);
  EXPECT_NEAR(earth->rotation.y, Expected(6, 0, 0), 1e-3);
  EXPECT_LT(Quaternion::Angle(go->transform()->localRotation(), Quaternion::Euler(10, Expected(6, 0, 0), 5)), 1e-2f);
}

}  // namespace
}  // namespace vantaro
