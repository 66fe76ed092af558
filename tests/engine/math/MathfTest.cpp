/*
 * Checks the scalar math helpers one by one against values worked out by hand, with the edge
 * inputs where a rewrite would most easily drift: halves, huge and NaN floats, empty ranges and
 * wrapped angles. Exact comparison is used where the result must be that very number, and a
 * tolerance where rounding is expected. The damping tests differ from the rest in that they carry
 * state: the velocity goes in by reference and must be handed back on the next frame.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace engine {
namespace {

TEST(Mathf, RoundToIntSendsHalvesToTheEvenNeighbour) {
  struct Case {
    float in;
    int out;
  };
  // The last case is exact as a float, because the spacing of floats near one million is 0.0625,
  // so 1000000.5 is a true half and goes to the even 1000000.
  const Case cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},   {3.5f, 4},   {-0.5f, 0},
                        {-1.5f, -2}, {-2.5f, -2}, {0.49f, 0},  {0.51f, 1},  {-0.51f, -1},
                        {2.0f, 2},   {-3.0f, -3}, {1e6f + 0.5f, 1000000}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << "RoundToInt(" << c.in << ")";
    EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << "Round(" << c.in << ")";
  }
}

TEST(Mathf, FloorAndCeilToIntRoundTowardTheirSide) {
  EXPECT_EQ(Mathf::FloorToInt(1.7f), 1);
  EXPECT_EQ(Mathf::FloorToInt(-1.2f), -2);
  EXPECT_EQ(Mathf::CeilToInt(1.2f), 2);
  EXPECT_EQ(Mathf::CeilToInt(-1.7f), -1);
  EXPECT_EQ(Mathf::FloorToInt(-0.0f), 0);
}

TEST(Mathf, IntConversionsOfHugeOrNaNValuesAreDefined) {
  // A plain cast of a float outside the int range, or of NaN, is undefined in C++, so the helpers
  // must saturate at the int limits and turn NaN into 0.
  EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
  EXPECT_EQ(Mathf::FloorToInt(-1e20f), INT_MIN);
  EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), INT_MAX);
  EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
}

TEST(Mathf, ClampAndLerpFamily) {
  EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(Mathf::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
  EXPECT_EQ(Mathf::Clamp(7, 1, 5), 5);
  EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);

  EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, 0.25f), 12.5f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, 1.5f), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, -0.5f), 10.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 1.5f), 25.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, -0.5f), 5.0f);

  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
  // A reversed range still works: (12 - 20) / (10 - 20) = 0.8.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(20.0f, 10.0f, 12.0f), 0.8f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
  // With both ends equal the formula would be 0 / 0, so the result is fixed at 0.
  EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);

  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
  // The easing is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625 of the way to 10.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
}

TEST(Mathf, MoveTowardsStopsAtTheTarget) {
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(10.0f, 0.0f, 4.0f), 6.0f);
}

TEST(Mathf, RepeatAndPingPong) {
  EXPECT_FLOAT_EQ(Mathf::Repeat(7.0f, 3.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 3.0f), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(3.0f, 3.0f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(1.5f, 2.0f), 1.5f);
  // The wave has a period of twice the length, here 4, so 3 is already on the way back: 4 - 3 = 1.
  EXPECT_FLOAT_EQ(Mathf::PingPong(3.0f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(5.0f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(-0.5f, 2.0f), 0.5f);
}

TEST(Mathf, AnglesWrapTheShortWay) {
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
  // 540 wraps to exactly half a turn, which must come out as +180 and not -180.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 540.0f), 180.0f);
  // The result is not wrapped: 350 + 20 * 0.5 gives 360, not 0.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  // When the step covers the whole gap the target comes back as passed in, 10 and not 370.
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(Mathf, SignApproximatelyAndConstants) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);
  EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_TRUE(Mathf::Approximately(1000.0f, 1000.0001f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
  // Close to zero a gap of 1e-6 still counts as a difference, although 1e-4 is accepted around
  // 1000.
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-6f));
  EXPECT_FLOAT_EQ(180.0f * Mathf::Deg2Rad, Mathf::PI);
  EXPECT_FLOAT_EQ(Mathf::PI * Mathf::Rad2Deg, 180.0f);
  EXPECT_GT(Mathf::Epsilon, 0.0f);
  EXPECT_TRUE(std::isinf(Mathf::Infinity));
  EXPECT_FLOAT_EQ(Mathf::Atan2(1.0f, -1.0f), 0.75f * Mathf::PI);
}

TEST(Mathf, SmoothDampStepMatchesTheDampedSpring) {
  // omega = 2, x = 0.2, decay = 1 / (1 + 0.2 + 0.48 * 0.04 + 0.235 * 0.008) = 0.818947.
  float velocity = 0.0f;
  // The offset from the target is -10 and the scaled step (0 + 2 * -10) * 0.1 = -2, so the output
  // is 10 - 12 * decay, about 0.1726, and the velocity 4 * decay, about 3.2758.
  float out = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 1.0f, Mathf::Infinity, 0.1f);
  EXPECT_NEAR(out, 10.0f - 12.0f * 0.818947f, 1e-4f);
  EXPECT_NEAR(velocity, 4.0f * 0.818947f, 1e-4f);
}

TEST(Mathf, SmoothDampArrivesWithoutOvershoot) {
  float value = 0.0f, velocity = 0.0f, previous = 0.0f;
  // 300 frames are five seconds, far longer than the smooth time of 0.3, so the value has time to
  // settle.
  for (int frame = 0; frame < 300; ++frame) {
    value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
    EXPECT_LE(value, 10.0f);
    EXPECT_GE(value, previous);
    previous = value;
  }
  EXPECT_NEAR(value, 10.0f, 1e-3f);
}

TEST(Mathf, SmoothDampMaxSpeedLimitsProgress) {
  float limited = 0.0f, free = 0.0f, vLimited = 0.0f, vFree = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    // One second at a speed limit of 1 allows about one unit of progress. Each run needs its own
    // velocity, or the two would disturb each other.
    limited = Mathf::SmoothDamp(limited, 10.0f, vLimited, 0.3f, 1.0f, 1.0f / 60.0f);
    free = Mathf::SmoothDamp(free, 10.0f, vFree, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
  }
  EXPECT_LT(limited, 1.2f);
  EXPECT_GT(limited, 0.8f);
  EXPECT_GT(free, 9.0f);
}

TEST(Mathf, SmoothDampWithoutElapsedTimeChangesNothing) {
  float velocity = 1.0f;
  // A frame with zero delta time must leave both the value and the velocity as they were, as a
  // division by the time step would not.
  EXPECT_EQ(Mathf::SmoothDamp(3.0f, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 3.0f);
  EXPECT_EQ(velocity, 1.0f);
}

TEST(Mathf, PowersOfTwo) {
  EXPECT_TRUE(Mathf::IsPowerOfTwo(1));
  EXPECT_TRUE(Mathf::IsPowerOfTwo(1024));
  EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
  EXPECT_FALSE(Mathf::IsPowerOfTwo(6));
  EXPECT_EQ(Mathf::NextPowerOfTwo(5), 8);
  EXPECT_EQ(Mathf::NextPowerOfTwo(8), 8);
  EXPECT_EQ(Mathf::NextPowerOfTwo(0), 1);
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(5), 4);
  // 7 is 1 away from 8 and 3 away from 4, so the nearer power may lie above the input.
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(7), 8);
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(1000), 1024);
}

}  // namespace
}  // namespace engine
