#pragma once
// Tolerance checks for the math tests, with the values printed on failure.
#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine::testing_math {

inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected,
                                       float tolerance = 1e-4f) {
  if (Vector3::Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual.ToString(6) << " is not within " << tolerance << " of " << expected.ToString(6);
}

// Same rotation (q and -q alike), within `toleranceDeg`.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float toleranceDeg = 0.01f) {
  float angle = Quaternion::Angle(actual, expected);
  if (angle <= toleranceDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.ToString(6) << " differs from "
                                       << expected.ToString(6) << " by " << angle << " degrees";
}

// Circular difference of two angles in degrees.
inline float AngleGap(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

}  // namespace engine::testing_math
