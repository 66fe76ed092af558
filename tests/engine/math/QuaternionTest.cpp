/*
 * Fixes the rotation conventions: left-handed positive turns, products that apply the right-hand
 * factor first, and Euler angles applied in the order z, x, y. Rotations are mostly judged by what
 * they do to the axis vectors or by the angle between them, because q and -q describe the same
 * turn with different components. The degenerate inputs get cases of their own: zero axes and
 * directions, opposite vectors, the poles of the Euler angles and nearly equal rotations.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "MathTestUtil.h"
#include "engine/math/Quaternion.h"

namespace engine {
namespace {

using testing_math::AngleGap;
using testing_math::Near;
using testing_math::SameRotation;

TEST(Quaternion, PositiveTurnsFollowTheLeftHandedRule) {
  // About +y, +z turns toward +x; about +x, +z turns toward -y; about +z, +x turns toward +y.
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::right()) * Vector3::forward(), Vector3::down());
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::forward()) * Vector3::right(), Vector3::up());
  EXPECT_EQ(Quaternion::AngleAxis(-90, Vector3::up()) * Vector3::forward(), Vector3::left());
  EXPECT_EQ(Quaternion::AngleAxis(180, Vector3::up()) * Vector3::forward(), Vector3::back());
  // The axis need not be unit length.
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3(0, 5, 0)) * Vector3::forward(), Vector3::right());
  // A zero axis names no direction to turn about, so the result is identity, whatever the angle.
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::zero()), Quaternion::identity());
  const float h = std::sqrt(0.5f);
  EXPECT_TRUE(Near(Quaternion::AngleAxis(45, Vector3::up()) * Vector3::forward(), Vector3(h, 0, h)));
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
  // z 90: right -> up; x 90: up -> forward.
  EXPECT_EQ(Quaternion::Euler(90, 0, 90) * Vector3::right(), Vector3::forward());
  // x leaves right alone, then y 90 turns it to back (with y first and x second it would be up).
  EXPECT_EQ(Quaternion::Euler(90, 90, 0) * Vector3::right(), Vector3::back());
  // x takes forward to down, and the turn about y then leaves down where it is.
  EXPECT_EQ(Quaternion::Euler(90, 90, 0) * Vector3::forward(), Vector3::down());
  EXPECT_EQ(Quaternion::Euler(0, 90, 90) * Vector3::right(), Vector3::up());

  // The rightmost factor acts first, so this spells out z, then x, then y as separate turns.
  Quaternion composed = Quaternion::AngleAxis(-70, Vector3::up()) *
                        Quaternion::AngleAxis(25, Vector3::right()) *
                        Quaternion::AngleAxis(130, Vector3::forward());
  EXPECT_TRUE(SameRotation(Quaternion::Euler(25, -70, 130), composed));
  EXPECT_TRUE(SameRotation(Quaternion::Euler(Vector3(25, -70, 130)), composed));
  EXPECT_EQ(Quaternion::Euler(0, 0, 0), Quaternion::identity());
}

TEST(Quaternion, EulerAnglesRoundTripIntoZeroTo360) {
  // x stays within 85 degrees of level because closer to 90 the y and z angles stop being unique,
  // and comparing them one by one would make no sense.
  const float xs[] = {-85, -45, -10, 0, 10, 45, 85};
  const float ys[] = {0, 30, 135, -170, 359, 720};
  const float zs[] = {0, -60, 90, 179, 300};
  for (float x : xs) {
    for (float y : ys) {
      for (float z : zs) {
        Quaternion q = Quaternion::Euler(x, y, z);
        Vector3 e = q.eulerAngles();
        // The trace adds the input angles to any failure message inside this pass of the loop.
        SCOPED_TRACE("Euler(" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                     std::to_string(z) + ") -> " + e.ToString(4));
        for (int i = 0; i < 3; ++i) {
          // Each angle must lie in the half-open range from 0 up to but not including 360.
          EXPECT_GE(e[i], 0.0f);
          EXPECT_LT(e[i], 360.0f);
        }
        // Inputs such as -170 come back as 190, so the comparison goes around the circle: the raw
        // gap of 360 counts as 0.
        EXPECT_LT(AngleGap(e.x, x), 2e-3f);
        EXPECT_LT(AngleGap(e.y, y), 2e-3f);
        EXPECT_LT(AngleGap(e.z, z), 2e-3f);
        // Feeding the angles back in must also give the same rotation, so they have to be right
        // together and not just one at a time.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q));
      }
    }
  }
}

TEST(Quaternion, EulerAnglesOfSimpleRotations) {
  Vector3 zero = Quaternion::identity().eulerAngles();
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.y, 0.0f);
  EXPECT_EQ(zero.z, 0.0f);
  EXPECT_TRUE(Near(Quaternion::Euler(-30, -40, -50).eulerAngles(), Vector3(330, 320, 310), 1e-3f));
  EXPECT_TRUE(Near(Quaternion::AngleAxis(-90, Vector3::up()).eulerAngles(), Vector3(0, 270, 0), 1e-3f));
  // Tiny negative angles must not come back as 360.
  Vector3 small = Quaternion::Euler(0, -1e-5f, 0).eulerAngles();
  // Adding 360 to -1e-5 rounds to exactly 360 as a float, since the spacing there is about 3e-5.
  // Wrapping alone would therefore leave the allowed range.
  EXPECT_LT(small.y, 360.0f);
}

TEST(Quaternion, EulerAnglesAtThePolesPutTheTurnInY) {
  for (float x : {90.0f, -90.0f}) {
    // At x = 90 or -90 the y and z turns share one axis, so only their combination can be
    // recovered. With y = 30 and z = 20 that is 30 - 20 = 10 at the upper angle and 30 + 20 = 50
    // at the lower one, all reported in y.
    Quaternion q = Quaternion::Euler(x, 30, 20);
    Vector3 e = q.eulerAngles();
    SCOPED_TRACE(e.ToString(4));
    EXPECT_LT(AngleGap(e.x, x), 0.05f);
    // z must be exactly 0, so that the same pose always splits in the same way.
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.05f));
  }
  EXPECT_TRUE(Near(Quaternion::Euler(90, 40, 0).eulerAngles(), Vector3(90, 40, 0), 0.05f));
}

TEST(Quaternion, LookRotationAimsForwardAndKeepsUpUpright) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity());
  // A zero direction gives nothing to aim at and falls back to identity.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());

  Quaternion toRight = Quaternion::LookRotation(Vector3::right());
  EXPECT_EQ(toRight * Vector3::forward(), Vector3::right());
  EXPECT_EQ(toRight * Vector3::up(), Vector3::up());
  // Turning forward to right carries the old right side round to back, which confirms the turn is
  // about up and not some other route to the same forward.
  EXPECT_EQ(toRight * Vector3::right(), Vector3::back());
  EXPECT_TRUE(SameRotation(toRight, Quaternion::AngleAxis(90, Vector3::up())));

  Quaternion toBack = Quaternion::LookRotation(Vector3::back());
  EXPECT_EQ(toBack * Vector3::forward(), Vector3::back());
  EXPECT_EQ(toBack * Vector3::up(), Vector3::up());

  // Forward (1,1,0)/sqrt2: right = Cross(up, f) = (0,0,-1), up' = Cross(f, right) = (-1,1,0)/sqrt2.
  const float h = std::sqrt(0.5f);
  // The direction is passed with length sqrt2, so it need not be normalized by the caller.
  Quaternion diagonal = Quaternion::LookRotation(Vector3(1, 1, 0));
  EXPECT_TRUE(Near(diagonal * Vector3::forward(), Vector3(h, h, 0)));
  EXPECT_TRUE(Near(diagonal * Vector3::right(), Vector3::back()));
  EXPECT_TRUE(Near(diagonal * Vector3::up(), Vector3(-h, h, 0)));

  // A custom up: looking forward with up along +x rolls the view.
  Quaternion rolled = Quaternion::LookRotation(Vector3::forward(), Vector3::right());
  // Up can be met exactly here because it is already perpendicular to forward. In the diagonal
  // case above it could only be approached.
  EXPECT_TRUE(Near(rolled * Vector3::up(), Vector3::right()));
  EXPECT_TRUE(Near(rolled * Vector3::forward(), Vector3::forward()));
}

TEST(Quaternion, LookRotationAlongUpStillAimsForward) {
  // With forward parallel to up their cross product is zero, so it cannot supply the right axis.
  // The roll is then arbitrary, and the test asks only for the aim and for unit length.
  Quaternion q = Quaternion::LookRotation(Vector3::up(), Vector3::up());
  EXPECT_TRUE(Near(q * Vector3::forward(), Vector3::up()));
  EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
}

TEST(Quaternion, FromToRotation) {
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::right(), Vector3::up()) * Vector3::right(), Vector3::up());
  // Only the directions matter, so the lengths 2 and 5 have no effect.
  EXPECT_EQ(Quaternion::FromToRotation(Vector3(2, 0, 0), Vector3(0, 0, 5)) * Vector3::right(),
            Vector3::forward());
  // Vectors that already point the same way need no turn, even when their lengths differ.
  EXPECT_EQ(Quaternion::FromToRotation(Vector3(1, 2, 3), Vector3(2, 4, 6)), Quaternion::identity());
  // Opposite directions: half a turn about some perpendicular axis.
  EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()) * Vector3::forward(),
                   Vector3::back()));
  Vector3 from = Vector3(1, -2, 0.5f).normalized(), to = Vector3(-3, 1, 2).normalized();
  Quaternion q = Quaternion::FromToRotation(from, to);
  // Both vectors were normalized first because a rotation keeps length and could not otherwise
  // carry one exactly onto the other.
  EXPECT_TRUE(Near(q * from, to));
  // The turn must be the shortest one, so its angle equals the angle between the two vectors.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(from, to), 1e-2f);
}

TEST(Quaternion, ToAngleAxis) {
  float angle = 0;
  Vector3 axis;
  Quaternion::AngleAxis(120, Vector3(1, 1, 1)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 120.0f, 1e-3f);
  // The axis comes back with unit length although (1, 1, 1) was passed in.
  EXPECT_TRUE(Near(axis, Vector3(1, 1, 1).normalized()));
  Quaternion::AngleAxis(300, Vector3::up()).ToAngleAxis(angle, axis);
  // 300 degrees is kept as it is, not rewritten as 60 degrees about the opposite axis.
  EXPECT_NEAR(angle, 300.0f, 1e-3f);
  EXPECT_TRUE(Near(axis, Vector3::up()));
  Quaternion::identity().ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  // Identity has no axis of its own, yet callers still get a unit vector and not zero.
  EXPECT_EQ(axis.magnitude(), 1.0f);
}

TEST(Quaternion, CompositionAndInverse) {
  Quaternion a = Quaternion::AngleAxis(90, Vector3::up());
  Quaternion b = Quaternion::AngleAxis(90, Vector3::right());
  // b first: forward -> down; then a leaves down alone.
  EXPECT_EQ((a * b) * Vector3::forward(), Vector3::down());
  // a first: forward -> right; then b leaves right alone.
  EXPECT_EQ((b * a) * Vector3::forward(), Vector3::right());

  Quaternion q = Quaternion::Euler(33, -71, 12);
  Vector3 v(0.3f, -2, 5);
  // Turning by a product must equal turning by its factors one after the other.
  EXPECT_TRUE(Near((q * a) * v, q * (a * v)));
  EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
  EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::identity());
  // Doubling all four components keeps the rotation but breaks unit length. The inverse is
  // normalized before the comparison, so its length is left open.
  Quaternion scaled(q.x * 2, q.y * 2, q.z * 2, q.w * 2);
  EXPECT_TRUE(SameRotation(Quaternion::Inverse(scaled).normalized(), Quaternion::Inverse(q)));
  EXPECT_EQ(Quaternion(), Quaternion::identity());
}

TEST(Quaternion, EqualityAndAngle) {
  Quaternion q = Quaternion::Euler(10, 20, 30);
  // Equality is approximate: a turn of 0.01 degrees passes as equal and one of 1 degree does not.
  EXPECT_TRUE(q == q * Quaternion::AngleAxis(0.01f, Vector3::up()));
  EXPECT_FALSE(q == q * Quaternion::AngleAxis(1.0f, Vector3::up()));
  // -q is the same rotation written the other way; == compares the raw dot product.
  Quaternion negated(-q.x, -q.y, -q.z, -q.w);
  EXPECT_FALSE(q == negated);
  // The angle ignores the sign that == takes into account, so the two checks disagree on purpose.
  EXPECT_EQ(Quaternion::Angle(q, negated), 0.0f);

  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::AngleAxis(90, Vector3::up())), 90.0f, 1e-3f);
  // 270 degrees one way is 90 the other way, and the angle reports the smaller.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::AngleAxis(270, Vector3::up())), 90.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 50, 0)), 40.0f, 1e-3f);
}

TEST(Quaternion, SlerpAndLerpTakeTheShortWay) {
  Quaternion a = Quaternion::identity();
  Quaternion b = Quaternion::AngleAxis(90, Vector3::up());
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up())));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1.0f / 3.0f), Quaternion::AngleAxis(30, Vector3::up())));
  // The fraction is clamped to 0..1 here, while the unclamped version below carries 90 degrees on
  // to 180.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a));
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::AngleAxis(180, Vector3::up())));
  // Halfway, the normalized straight blend meets the arc exactly by symmetry. At 0.3 the two
  // differ, so only unit length is checked there.
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up())));
  Quaternion l = Quaternion::Lerp(a, b, 0.3f);
  EXPECT_NEAR(Quaternion::Dot(l, l), 1.0f, 1e-5f);

  // b written as -b: still the 45 degree halfway rotation, not the long way round.
  Quaternion negB(-b.x, -b.y, -b.z, -b.w);
  const float h = std::sqrt(0.5f);
  EXPECT_TRUE(Near(Quaternion::Slerp(a, negB, 0.5f) * Vector3::forward(),
                   Quaternion::AngleAxis(45, Vector3::up()) * Vector3::forward()));
  EXPECT_TRUE(Near(Quaternion::Lerp(a, negB, 0.5f) * Vector3::forward(), Vector3(std::sin(Mathf::PI / 4), 0, h)));

  // Nearly equal rotations.
  Quaternion c = Quaternion::AngleAxis(0.001f, Vector3::up());
  // The arc formula divides by a sine that is almost zero for rotations this close, so the
  // near-equal case must not break down into NaN.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, c, 0.5f), Quaternion::AngleAxis(0.0005f, Vector3::up())));
}

TEST(Quaternion, RotateTowardsStepsByDegrees) {
  Quaternion target = Quaternion::AngleAxis(90, Vector3::up());
  // The step is given in degrees, unlike the Vector3 function of the same name, which takes
  // radians.
  Quaternion step = Quaternion::RotateTowards(Quaternion::identity(), target, 30);
  EXPECT_TRUE(SameRotation(step, Quaternion::AngleAxis(30, Vector3::up())));
  // A step of 200 exceeds the 90 degrees left, so the turn ends at the target and does not pass
  // it.
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity(), target, 200), target));
}

TEST(Quaternion, NormalizedAndIndexing) {
  Quaternion q(0, 2, 0, 0);
  EXPECT_EQ(q.normalized(), Quaternion(0, 1, 0, 0));
  // All zeros cannot be scaled to unit length, so identity stands in for it.
  EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
  q.Normalize();
  EXPECT_FLOAT_EQ(q[1], 1.0f);
  EXPECT_THROW(q[4], std::out_of_range);
  // Components print in the order x, y, z, w with five decimals.
  EXPECT_EQ(Quaternion::identity().ToString(), "(0.00000, 0.00000, 0.00000, 1.00000)");
}

}  // namespace
}  // namespace engine
