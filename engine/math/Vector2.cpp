#include "engine/math/Vector2.h"

#include <ostream>

namespace engine {

std::string Vector2::ToString() const { return ToString(2); }

std::string Vector2::ToString(int decimals) const {
  return "(" + math_detail::FormatFloat(x, decimals) + ", " + math_detail::FormatFloat(y, decimals) +
         ")";
}

std::ostream& operator<<(std::ostream& os, const Vector2& v) { return os << v.ToString(); }

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector2 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  Vector2 clampedTarget = current - change;
  Vector2 temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  Vector2 output = clampedTarget + (change + temp) * decay;
  // Never overshoot the original target.
  if (Dot(target - current, output - target) > 0.0f) {
    output = target;
    currentVelocity = zero();
  }
  return output;
}

}  // namespace engine
