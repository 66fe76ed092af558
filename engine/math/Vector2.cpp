/*
 * Formats vectors, with two decimals by default and in streams, and binds the shared damping
 * template to Vector2. SmoothDamp reads and rewrites currentVelocity, so a caller passes the same
 * variable at each step of one motion.
 */
#include "engine/math/Vector2.h"

#include <ostream>

#include "engine/math/SmoothDamp.h"

namespace engine {

std::string Vector2::ToString() const { return ToString(2); }

std::string Vector2::ToString(int decimals) const {
  return "(" + math_detail::FormatFloat(x, decimals) + ", " + math_detail::FormatFloat(y, decimals) +
         ")";
}

std::ostream& operator<<(std::ostream& os, const Vector2& v) { return os << v.ToString(); }

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
  return math_detail::SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace engine
