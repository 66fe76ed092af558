/*
 * Turns and blends vectors, builds perpendicular pairs and formats text. SlerpUnclamped and
 * RotateTowards share one scheme: split both inputs into length and unit direction, take the angle
 * from atan2 of the cross product's length and the dot product, then mix the start direction with
 * a perpendicular one by cosine and sine. Length is changed separately and multiplied back in
 * last.
 */
#include "engine/math/Vector3.h"

#include <ostream>

#include "engine/math/SmoothDamp.h"

namespace engine {

namespace {

// Some unit vector perpendicular to the unit vector u.
Vector3 AnyPerpendicular(const Vector3& u) {
  // Close to the x axis the cross product with right() would shrink toward zero, so up() takes
  // over there.
  Vector3 other = Mathf::Abs(u.x) < 0.9f ? Vector3::right() : Vector3::up();
  return Vector3::Cross(u, other).normalized();
}

// The unit vector in the plane of ua and ub, perpendicular to ua, on ub's side (any perpendicular
// for opposite directions). `sinAngle` is |ua x ub|.
Vector3 TurnDirection(const Vector3& ua, const Vector3& ub, float cosAngle, float sinAngle) {
  if (sinAngle < 1e-6f) return AnyPerpendicular(ua);
  // Removing ub's part along ua leaves a vector of length sinAngle, so the division makes it unit
  // length.
  return (ub - ua * cosAngle) / sinAngle;
}

}  // namespace

std::string Vector3::ToString() const { return ToString(2); }

std::string Vector3::ToString(int decimals) const {
  using math_detail::FormatFloat;
  return "(" + FormatFloat(x, decimals) + ", " + FormatFloat(y, decimals) + ", " +
         FormatFloat(z, decimals) + ")";
}

std::ostream& operator<<(std::ostream& os, const Vector3& v) { return os << v.ToString(); }

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  float ma = a.magnitude(), mb = b.magnitude();
  // A near-zero vector has no usable direction, so blend in a straight line.
  if (ma < kEpsilon || mb < kEpsilon) return LerpUnclamped(a, b, t);
  Vector3 ua = a / ma, ub = b / mb;
  float cosAngle = Dot(ua, ub);
  float sinAngle = Cross(ua, ub).magnitude();
  float length = ma + (mb - ma) * t;
  // The sine is also tiny for opposite vectors; the cosine test sends those on to the turn below.
  if (sinAngle < 1e-6f && cosAngle > 0.0f) return LerpUnclamped(ua, ub, t).normalized() * length;
  float angle = std::atan2(sinAngle, cosAngle) * t;
  Vector3 dir = ua * std::cos(angle) + TurnDirection(ua, ub, cosAngle, sinAngle) * std::sin(angle);
  return dir * length;
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  float ma = current.magnitude(), mb = target.magnitude();
  if (ma < kEpsilon || mb < kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
  Vector3 ua = current / ma, ub = target / mb;
  float cosAngle = Dot(ua, ub);
  float sinAngle = Cross(ua, ub).magnitude();
  float angle = std::atan2(sinAngle, cosAngle);
  float length = Mathf::MoveTowards(ma, mb, maxMagnitudeDelta);
  // The target direction is within reach, so it is used directly and cannot be overshot; the
  // length may still lag behind.
  if (angle <= maxRadiansDelta) return ub * length;
  // A negative delta turns away from the target, at most until opposite to it.
  float turn = Mathf::Max(maxRadiansDelta, angle - Mathf::PI);
  Vector3 dir = ua * std::cos(turn) + TurnDirection(ua, ub, cosAngle, sinAngle) * std::sin(turn);
  return dir * length;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
  return math_detail::SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
  normal = normal.normalized();
  if (normal == zero()) normal = forward();
  // Needs the fallback above first, because projecting against a zero normal would leave the
  // tangent unchanged.
  tangent = ProjectOnPlane(tangent, normal).normalized();
  // The tangent was zero or parallel to the normal, so nothing was left to normalize.
  if (tangent == zero()) tangent = AnyPerpendicular(normal);
}

}  // namespace engine
