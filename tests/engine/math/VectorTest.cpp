/*
 * Covers the float vectors and their integer counterparts, from handedness and angles to
 * conversions, memory layout and printing. Most expected values are small enough to follow by
 * hand. Comparing float vectors with EXPECT_EQ goes through their approximate ==, so checks that
 * need an exact result compare single components instead. The integer vectors compare exactly,
 * which lets them serve as hash keys for grid cells.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <unordered_set>

#include "MathTestUtil.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector3Int.h"
#include "engine/math/Vector4.h"

namespace engine {
namespace {

using testing_math::Near;

TEST(Vector3, CrossFollowsTheLeftHandedAxes) {
  // The three products form a cycle, so swapping any pair of arguments would flip the sign and
  // fail.
  EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
  EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
  // Worked out by component: 2 * 6 - 3 * 5 = -3, 3 * 4 - 1 * 6 = 6 and 1 * 5 - 2 * 4 = -3.
  EXPECT_EQ(Vector3::Cross(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(-3, 6, -3));
  EXPECT_FLOAT_EQ(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0f);
}

TEST(Vector3, EqualityIsApproximate) {
  // Equal when the squared length of the difference is below 1e-10, i.e. closer than 1e-5.
  EXPECT_TRUE(Vector3(0.9e-5f, 0, 0) == Vector3::zero());
  EXPECT_FALSE(Vector3(1.1e-5f, 0, 0) == Vector3::zero());
  // The limit is on the length, not on each component: two parts of 0.5e-5 give a squared length
  // of 0.5e-10, still under 1e-10.
  EXPECT_TRUE(Vector3(0, 0.5e-5f, 0.5e-5f) == Vector3::zero());
  EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.001f));
  EXPECT_TRUE(Vector2(1e-6f, 0) == Vector2::zero());
  EXPECT_FALSE(Vector2(2e-5f, 0) == Vector2::zero());
  // The fourth component takes part in the comparison like the others.
  EXPECT_TRUE(Vector4(0, 0, 0, 1e-6f) == Vector4::zero());
  EXPECT_FALSE(Vector4(0, 0, 0, 2e-5f) == Vector4::zero());
}

TEST(Vector3, MagnitudeAndNormalize) {
  Vector3 v(3, 4, 0);
  EXPECT_FLOAT_EQ(v.magnitude(), 5.0f);
  EXPECT_FLOAT_EQ(v.sqrMagnitude(), 25.0f);
  EXPECT_EQ(v.normalized(), Vector3(0.6f, 0.8f, 0));
  // The member changes the vector in place, while normalized() and the static function return a
  // new one.
  v.Normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  EXPECT_EQ(Vector3::Normalize(Vector3(0, 0, -7)), Vector3::back());

  // Below 1e-5 the direction is meaningless: the result is exactly zero.
  Vector3 tiny = Vector3(1e-6f, -2e-6f, 0).normalized();
  // Components are compared one at a time because == would already accept the input itself as
  // zero, and the test would prove nothing.
  EXPECT_EQ(tiny.x, 0.0f);
  EXPECT_EQ(tiny.y, 0.0f);
  EXPECT_EQ(tiny.z, 0.0f);
  // 2e-5 is just above the cut-off, so it still yields a full unit vector.
  EXPECT_EQ(Vector3(2e-5f, 0, 0).normalized(), Vector3::right());
  EXPECT_EQ(Vector2(0, 1e-6f).normalized().y, 0.0f);
  EXPECT_EQ(Vector2(0, -3).normalized(), Vector2::down());
}

TEST(Vector3, AngleIsUnsignedAndPrecise) {
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::up()), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::down()), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::left()), 180.0f);
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3(1, 1, 0)), 45.0f);
  // Neither input has to be normalized.
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3(2, 0, 0), Vector3(0, 0, -5)), 90.0f);
  // The angle to a zero vector is undefined, and the result is fixed at 0 in place of NaN.
  EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
  // Nearly parallel: 1e-4 rad = 0.0057296 degrees.
  EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3(1, 1e-4f, 0)), 0.0057296f, 1e-5f);
}

TEST(Vector3, SignedAngleIsPositiveForAPositiveTurnAboutTheAxis) {
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::right(), Vector3::forward(), Vector3::up()), -90.0f);
  // Seen from the opposite axis the same turn runs the other way, so only the sign changes.
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::down()), -90.0f);
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::up(), Vector3::forward(), Vector3::right()), 90.0f);
}

TEST(Vector2, AnglesAreCounterClockwisePositive) {
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f);
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f);
  // The short way from right to the lower left is clockwise, hence -135 and not 225.
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2(-1, -1)), -135.0f);
  EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::right(), Vector2(-1, -1)), 135.0f);
  // Half a turn can be read either way. It must come out as +180 in both argument orders, even
  // where the cross product is zero.
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::left(), Vector2::right()), 180.0f);
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::left()), 180.0f);
  EXPECT_EQ(Vector2::Angle(Vector2::zero(), Vector2::up()), 0.0f);
  // The perpendicular is the vector turned a quarter turn counter-clockwise, with its length kept.
  EXPECT_EQ(Vector2::Perpendicular(Vector2(2, 1)), Vector2(-1, 2));
}

TEST(Vector3, ProjectionsAndReflection) {
  Vector3 v(1, 2, 3);
  EXPECT_EQ(Vector3::Project(v, Vector3::up()), Vector3(0, 2, 0));
  EXPECT_EQ(Vector3::Project(v, Vector3(0, 5, 0)), Vector3(0, 2, 0));
  // The dot product is 3 and the squared length of the target 2, so the result is 1.5 times (1, 1,
  // 0). Dividing by the squared length is what allows targets that are not unit vectors.
  EXPECT_EQ(Vector3::Project(v, Vector3(1, 1, 0)), Vector3(1.5f, 1.5f, 0));
  // A zero target would mean dividing by zero, so the projection is zero too.
  EXPECT_EQ(Vector3::Project(v, Vector3::zero()), Vector3::zero());
  EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::up()), Vector3(1, 0, 3));
  // The dot product with the normal is -1, and v - 2 * -1 * (0, 1, 0) turns y from -1 to 1.
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0));
  EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::up()), Vector2(1, 1));
}

TEST(Vector3, ComponentWiseHelpers) {
  Vector3 a(1, 5, -3), b(2, -1, 4);
  EXPECT_EQ(Vector3::Scale(a, b), Vector3(2, -5, -12));
  // Each component is picked on its own, so the result need not equal either input.
  EXPECT_EQ(Vector3::Min(a, b), Vector3(1, -1, -3));
  EXPECT_EQ(Vector3::Max(a, b), Vector3(2, 5, 4));
  EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 2, 3), Vector3(4, 6, 3)), 5.0f);
  // The length 5 is cut to 2.5, which halves each component. The limit of 6 below changes nothing.
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(3, 4, 0), 6.0f), Vector3(3, 4, 0));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3(10, 0, 0), 3), Vector3(3, 0, 0));
  // Only 1 unit remains, so a step of 3 stops at the target.
  EXPECT_EQ(Vector3::MoveTowards(Vector3(9, 0, 0), Vector3(10, 0, 0), 3), Vector3(10, 0, 0));
  EXPECT_EQ(Vector2::MoveTowards(Vector2::zero(), Vector2(0, 4), 1), Vector2(0, 1));
  Vector3 c = a;
  // The member form overwrites the vector, unlike the static one above.
  c.Scale(b);
  EXPECT_EQ(c, Vector3(2, -5, -12));
}

TEST(Vector3, LerpClampsButLerpUnclampedExtrapolates) {
  Vector3 a(0, 0, 0), b(10, -10, 2);
  EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(5, -5, 1));
  EXPECT_EQ(Vector3::Lerp(a, b, 2.0f), b);
  EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2.0f), Vector3(20, -20, 4));
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, -1.0f), Vector3(-10, 10, -2));
  EXPECT_EQ(Vector2::Lerp(Vector2(0, 0), Vector2(4, 8), 0.25f), Vector2(1, 2));
  // The fraction 3 is clamped to 1 for four components as well.
  EXPECT_EQ(Vector4::Lerp(Vector4::zero(), Vector4::one(), 3.0f), Vector4::one());
}

TEST(Vector3, SlerpTurnsTheDirectionAndBlendsTheLength) {
  const float h = std::sqrt(0.5f);
  // Length and direction are blended separately: halfway between 2 and 4 is 3, at 45 degrees
  // between the axes. A straight blend would give (1, 0, 2).
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right() * 2, Vector3::forward() * 4, 0.5f),
                   Vector3(3 * h, 0, 3 * h)));
  // A third of 90 degrees is 30, and the result is (cos 30, sin 30, 0).
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right(), Vector3::up(), 1.0f / 3.0f),
                   Vector3(std::sqrt(3.0f) / 2, 0.5f, 0)));
  // With parallel inputs there is no arc to follow, and only the length moves, from 1 toward 3.
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right(), Vector3::right() * 3, 0.5f), Vector3::right() * 2));
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right(), Vector3::up(), 2.0f), Vector3::up()));
  // Opposite directions: halfway is some unit vector perpendicular to both.
  Vector3 mid = Vector3::Slerp(Vector3::right(), Vector3::left(), 0.5f);
  // No single plane of rotation exists for opposite vectors, so the test leaves the choice open
  // and checks only length and right angle.
  EXPECT_NEAR(mid.magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(Vector3::Dot(mid, Vector3::right()), 0.0f, 1e-5f);
}

TEST(Vector3, RotateTowardsLimitsAngleAndLength) {
  const float h = std::sqrt(0.5f);
  // The angle limit is in radians. The last argument limits the change of length, and 0 is enough
  // here because both vectors have length 1.
  EXPECT_TRUE(Near(Vector3::RotateTowards(Vector3::forward(), Vector3::right(), Mathf::PI / 4, 0),
                   Vector3(h, 0, h)));
  // 10 radians is more than the quarter turn needed, so the direction arrives, while the length
  // may grow by only 1, from 1 to 2 of the wanted 3.
  EXPECT_TRUE(Near(Vector3::RotateTowards(Vector3::forward(), Vector3::right() * 3, 10, 1),
                   Vector3::right() * 2));
}

TEST(Vector3, SmoothDampSettlesOnTheTarget) {
  Vector3 value, velocity;
  const Vector3 target(3, -4, 12);
  for (int frame = 0; frame < 240; ++frame) {
    value = Vector3::SmoothDamp(value, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
    // The assertion ends the test at the first overshoot, so one fault does not repeat for the
    // remaining frames. The target has length 13, and 240 frames are four seconds, sixteen times
    // the smooth time.
    ASSERT_LE(value.magnitude(), target.magnitude() + 1e-4f);
  }
  EXPECT_TRUE(Near(value, target, 1e-3f));
}

TEST(Vector3, IndexingAndConversions) {
  Vector3 v(1, 2, 3);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[2], 3.0f);
  // Indexing yields a reference, so writing through it changes the named component.
  v[1] = 7;
  EXPECT_EQ(v.y, 7.0f);
  EXPECT_THROW(v[3], std::out_of_range);
  EXPECT_THROW(Vector2()[-1], std::out_of_range);

  // A missing z is filled with 0, and converting to fewer components drops the rest.
  EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
  EXPECT_EQ(Vector3(Vector2(1, 2), 5), Vector3(1, 2, 5));
  EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
  EXPECT_EQ(Vector3(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
  EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1), Vector4(1, 2, 3, 1));
  EXPECT_EQ(-Vector3(1, -2, 3), Vector3(-1, 2, -3));
  EXPECT_EQ(Vector3(2, 4, 6) / 2, Vector3(1, 2, 3));
  EXPECT_EQ(2 * Vector3(1, 2, 3) - Vector3::one(), Vector3(1, 3, 5));
}

TEST(Vector3, PackedArrays) {
  Vector3 points[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  // Three vectors must read as nine floats in a row, so adding a member or padding to Vector3
  // would break code that treats arrays of it as flat data.
  const float* flat = &points[0].x;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(flat[i], static_cast<float>(i + 1));
}

TEST(Vector3, ToStringUsesTwoDecimals) {
  // -0.001 rounds to zero and must print without a minus sign.
  EXPECT_EQ(Vector3(1, 2.345f, -0.001f).ToString(), "(1.00, 2.35, 0.00)");
  EXPECT_EQ(Vector3(-1.5f, 0, 100).ToString(), "(-1.50, 0.00, 100.00)");
  EXPECT_EQ(Vector3(0.5f, 0.25f, 0).ToString(3), "(0.500, 0.250, 0.000)");
  EXPECT_EQ(Vector2(1.5f, -2.25f).ToString(), "(1.50, -2.25)");
  EXPECT_EQ(Vector4(1, 2, 3, 4).ToString(), "(1.00, 2.00, 3.00, 4.00)");
  EXPECT_EQ(Vector2Int(3, -4).ToString(), "(3, -4)");
  EXPECT_EQ(Vector3Int(1, -2, 3).ToString(), "(1, -2, 3)");
}

TEST(VectorInt, ExactArithmeticAndRounding) {
  EXPECT_EQ(Vector2Int(1, 2) + Vector2Int(3, 4), Vector2Int(4, 6));
  EXPECT_EQ(Vector2Int(3, 4) * 2, Vector2Int(6, 8));
  EXPECT_EQ(Vector2Int(3, 4).sqrMagnitude(), 25);
  EXPECT_FLOAT_EQ(Vector2Int(3, 4).magnitude(), 5.0f);
  // Halves go to the even neighbour, so 0.5 becomes 0 and 1.5 becomes 2.
  EXPECT_EQ(Vector2Int::RoundToInt(Vector2(0.5f, 1.5f)), Vector2Int(0, 2));
  // Floor goes down and not toward zero, so -0.5 becomes -1.
  EXPECT_EQ(Vector2Int::FloorToInt(Vector2(-0.5f, 1.5f)), Vector2Int(-1, 1));
  EXPECT_EQ(Vector2Int::CeilToInt(Vector2(-0.5f, 1.5f)), Vector2Int(0, 2));
  EXPECT_EQ(Vector2(Vector2Int(2, -3)), Vector2(2, -3));
  EXPECT_EQ(Vector3Int::RoundToInt(Vector3(2.5f, -2.5f, 3.5f)), Vector3Int(2, -2, 4));
  EXPECT_EQ(Vector3(Vector3Int(1, 2, 3)), Vector3(1, 2, 3));
  // The differences 2, 3 and 6 give 4 + 9 + 36 = 49, whose root is 7.
  EXPECT_FLOAT_EQ(Vector3Int::Distance(Vector3Int(0, 0, 0), Vector3Int(2, 3, 6)), 7.0f);

  Vector2Int clamped(10, -10);
  // Each component is limited in place to its own range: 10 falls to 5 and -10 rises to 0.
  clamped.Clamp(Vector2Int(0, 0), Vector2Int(5, 5));
  EXPECT_EQ(clamped, Vector2Int(5, 0));

  // The repeated cell is stored once, while (1, 2) and (2, 1) stay apart because the order of
  // components matters for equality.
  std::unordered_set<Vector2Int> cells = {{1, 2}, {2, 1}, {1, 2}};
  EXPECT_EQ(cells.size(), 2u);
  std::unordered_set<Vector3Int> voxels = {{1, 2, 3}, {3, 2, 1}, {1, 2, 3}};
  EXPECT_EQ(voxels.size(), 2u);
}

}  // namespace
}  // namespace engine
