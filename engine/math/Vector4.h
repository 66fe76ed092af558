/*
 * Carries four packed floats with per-component arithmetic, length, interpolation and stepping
 * toward a target. The fourth component is treated like the others throughout: it counts in
 * lengths, dot products and comparisons, and nothing divides by it. Conversions to and from the
 * smaller vectors are explicit because they drop components or fill in missing ones. Equality has
 * a tolerance, so it suits computed values but not exact matching.
 */
#pragma once
// Four-component float vector (homogeneous points, shader parameters).
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  // Serves both as the shortest length that normalized() accepts and as the distance below which
  // two vectors compare equal.
  static constexpr float kEpsilon = 1e-5f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_ = 0.0f, float w_ = 0.0f)
      : x(x_), y(y_), z(z_), w(w_) {}
  // w defaults to 0, which in homogeneous coordinates marks a direction; a point that a
  // translation should move needs w = 1 passed in.
  constexpr explicit Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
  constexpr explicit Vector4(const Vector2& v, float z_ = 0.0f, float w_ = 0.0f)
      : x(v.x), y(v.y), z(z_), w(w_) {}
  // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6), so any perspective divide must
  // be done beforehand.
  constexpr explicit operator Vector3() const { return {x, y, z}; }
  constexpr explicit operator Vector2() const { return {x, y}; }

  static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  float& operator[](int i) {
    if (i == 0) return x;
    if (i == 1) return y;
    if (i == 2) return z;
    if (i == 3) return w;
    // An index outside 0..3 ends here, and the call must not return because no reference is
    // available.
    math_detail::ThrowBadIndex("Invalid Vector4 index!");
  }
  float operator[](int i) const { return const_cast<Vector4&>(*this)[i]; }

  void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Divides all four components by the four-dimensional length, so (0, 0, 3, 4) becomes (0, 0,
  // 0.6, 0.8). Vectors of length 1e-5 or less give zero instead of a division by a tiny number.
  Vector4 normalized() const {
    float mag = magnitude();
    return mag > kEpsilon ? Vector4(x / mag, y / mag, z / mag, w / mag) : zero();
  }
  void Normalize() { *this = normalized(); }

  static constexpr float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Distance(const Vector4& a, const Vector4& b) {
    Vector4 d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    return d.magnitude();
  }
  // t is used as given, so values outside 0..1 extrapolate: t = 2 lands as far beyond b as b is
  // from a. Lerp clamps t and then calls this.
  static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
  }
  static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
  }
  static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
  }
  static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    Vector4 d(target.x - current.x, target.y - current.y, target.z - current.z, target.w - current.w);
    float sqr = d.sqrMagnitude();
    // The zero test also prevents a division by zero below. The sign test is needed because
    // squaring hides the sign: a step of -5 would otherwise count as reaching a target 3 away.
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta))
      return target;
    // Fraction of the gap to cover: a step of 2 over a distance of 10 gives 0.2. A negative step
    // gives a negative fraction and moves away from the target.
    float f = maxDistanceDelta / std::sqrt(sqr);
    return {current.x + d.x * f, current.y + d.y * f, current.z + d.z * f, current.w + d.w * f};
  }

  std::string ToString() const;
  std::string ToString(int decimals) const;
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(const Vector4& v) { return {-v.x, -v.y, -v.z, -v.w}; }
constexpr Vector4 operator*(const Vector4& v, float d) { return {v.x * d, v.y * d, v.z * d, v.w * d}; }
constexpr Vector4 operator*(float d, const Vector4& v) { return {v.x * d, v.y * d, v.z * d, v.w * d}; }
constexpr Vector4 operator/(const Vector4& v, float d) { return {v.x / d, v.y / d, v.z / d, v.w / d}; }
constexpr Vector4& operator+=(Vector4& a, const Vector4& b) { return a = a + b; }
constexpr Vector4& operator-=(Vector4& a, const Vector4& b) { return a = a - b; }
constexpr Vector4& operator*=(Vector4& a, float d) { return a = a * d; }
constexpr Vector4& operator/=(Vector4& a, float d) { return a = a / d; }
// Approximate: the squared length of the difference is below 1e-10.
constexpr bool operator==(const Vector4& a, const Vector4& b) {
  // Because of the tolerance, a == b and b == c do not guarantee a == c, and a NaN component makes
  // the vector unequal even to itself.
  Vector4 d = a - b;
  return d.sqrMagnitude() < Vector4::kEpsilon * Vector4::kEpsilon;
}
constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const Vector4& v);

// Lets an array of these be read as consecutive floats, four per element.
static_assert(sizeof(Vector4) == 4 * sizeof(float), "Vector4 must stay packed");

}  // namespace engine
