/*
 * Plain value arithmetic on two floats, with some operations offered both in place and as static
 * functions that return a new vector. Near-zero input is handled by tolerance: normalized() gives
 * zero for a tiny length, and the angle functions give 0 when the two lengths multiply to almost
 * nothing. SmoothDamp is the one operation that carries state from call to call, through the
 * velocity its caller owns.
 */
#pragma once
// Two-component float vector, used for screen, UI and texture coordinates.
#include "engine/math/Mathf.h"

namespace engine {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  static constexpr float kEpsilon = 1e-5f;
  // Compared with the product of two squared lengths, not with a length: two vectors of length
  // 1e-4 give 1e-16, which falls below it.
  static constexpr float kEpsilonNormalSqrt = 1e-15f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 one() { return {1.0f, 1.0f}; }
  static constexpr Vector2 up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 right() { return {1.0f, 0.0f}; }
  static constexpr Vector2 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
  static constexpr Vector2 negativeInfinity() {
    return {Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  }

  float& operator[](int i) {
    if (i == 0) return x;
    if (i == 1) return y;
    // No return follows, so this path relies on ThrowBadIndex not coming back.
    math_detail::ThrowBadIndex("Invalid Vector2 index!");
  }
  // The cast only reuses the lookup above; the element is returned by value, so the const vector
  // is not changed.
  float operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

  void Set(float newX, float newY) { x = newX; y = newY; }

  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Unit vector in the same direction; zero for vectors shorter than 1e-5.
  Vector2 normalized() const {
    float mag = magnitude();
    // A NaN length fails this comparison too and gives zero.
    return mag > kEpsilon ? Vector2(x / mag, y / mag) : zero();
  }
  void Normalize() { *this = normalized(); }
  void Scale(const Vector2& s) { x *= s.x; y *= s.y; }

  static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static float Distance(const Vector2& a, const Vector2& b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
  }
  static float SqrMagnitude(const Vector2& v) { return v.sqrMagnitude(); }
  static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    // Values of t outside 0..1 extrapolate: from 0 to 10, t 1.5 gives 15.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
  }
  static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
  }
  // Rotated 90 degrees counter-clockwise.
  static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
  static constexpr Vector2 Reflect(const Vector2& direction, const Vector2& normal) {
    // Takes away twice the part along the normal: (1, -1) against normal (0, 1) has f 2 and gives
    // (1, 1). The normal must have unit length, as it is not normalised here.
    float f = -2.0f * Dot(normal, direction);
    return {f * normal.x + direction.x, f * normal.y + direction.y};
  }
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
    float sqr = v.sqrMagnitude();
    // Comparing squares avoids the root for vectors that are short enough, and a zero vector
    // leaves here, before the division. For (3, 4) with limit 2, f is 0.4 and the result is (1.2,
    // 1.6).
    if (sqr <= maxLength * maxLength) return v;
    float f = maxLength / std::sqrt(sqr);
    return {v.x * f, v.y * f};
  }
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    float dx = target.x - current.x, dy = target.y - current.y;
    float sqr = dx * dx + dy * dy;
    // A step that reaches the target returns it exactly, so repeated calls settle there without
    // overshoot, and the zero test protects the division below. A negative step skips the distance
    // test and moves away from the target. From (0, 0) to (3, 4) by 1, f is 0.2 and the result is
    // (0.6, 0.8).
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta))
      return target;
    float f = maxDistanceDelta / std::sqrt(sqr);
    return {current.x + dx * f, current.y + dy * f};
  }
  // Unsigned angle in degrees, 0..180.
  static float Angle(const Vector2& from, const Vector2& to) {
    return std::abs(SignedAngle(from, to));
  }
  // Signed angle in degrees, -180..180, positive counter-clockwise.
  static float SignedAngle(const Vector2& from, const Vector2& to) {
    if (from.sqrMagnitude() * to.sqrMagnitude() < kEpsilonNormalSqrt) return 0.0f;
    float cross = from.x * to.y - from.y * to.x;
    // Cross and dot both scale with the product of the lengths, so nothing needs normalising
    // first. The sign is put back afterwards: (1, 0) to (0, -1) has cross -1 and dot 0, giving 90
    // and then -90. Exactly opposite vectors have cross 0 and give +180.
    float angle = std::atan2(std::abs(cross), Dot(from, to)) * Mathf::Rad2Deg;
    return cross < 0.0f ? -angle : angle;
  }
  // A deltaTime of zero or less returns current and leaves currentVelocity untouched.
  static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime);

  std::string ToString() const;
  std::string ToString(int decimals) const;
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(const Vector2& v) { return {-v.x, -v.y}; }
constexpr Vector2 operator*(const Vector2& v, float d) { return {v.x * d, v.y * d}; }
constexpr Vector2 operator*(float d, const Vector2& v) { return {v.x * d, v.y * d}; }
// Component-wise.
constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vector2 operator/(const Vector2& v, float d) { return {v.x / d, v.y / d}; }
constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
constexpr Vector2& operator+=(Vector2& a, const Vector2& b) { return a = a + b; }
constexpr Vector2& operator-=(Vector2& a, const Vector2& b) { return a = a - b; }
constexpr Vector2& operator*=(Vector2& a, float d) { return a = a * d; }
constexpr Vector2& operator/=(Vector2& a, float d) { return a = a / d; }
// Approximate: the squared length of the difference is below 1e-10.
constexpr bool operator==(const Vector2& a, const Vector2& b) {
  float dx = a.x - b.x, dy = a.y - b.y;
  // Equality is not transitive: x values 0, 0.8e-5 and 1.6e-5 match their neighbours, but the
  // first and last differ.
  return dx * dx + dy * dy < Vector2::kEpsilon * Vector2::kEpsilon;
}
constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const Vector2& v);

// Adding a field or a virtual function would change the size and stop the build here.
static_assert(sizeof(Vector2) == 2 * sizeof(float), "Vector2 must stay packed");

}  // namespace engine
