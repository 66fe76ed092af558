#pragma once
// The critically damped spring behind Vector2::SmoothDamp and Vector3::SmoothDamp (one body for
// every vector type that has ClampMagnitude, Dot and zero()).
#include "engine/math/Mathf.h"

namespace engine::math_detail {

template <class V>
V SmoothDampVector(const V& current, const V& target, V& currentVelocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  V change = V::ClampMagnitude(current - target, maxSpeed * smoothTime);
  V clampedTarget = current - change;
  V temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  V output = clampedTarget + (change + temp) * decay;
  // Never overshoot the original target.
  if (V::Dot(target - current, output - target) > 0.0f) {
    output = target;
    currentVelocity = V::zero();
  }
  return output;
}

}  // namespace engine::math_detail
