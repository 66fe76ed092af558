#pragma once
// Rotations as unit quaternions. In the left-handed frame a positive angle about an axis turns
// clockwise as seen from the axis' tip: AngleAxis(90, up) * forward == right.
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static constexpr float kEpsilon = 1e-6f;

  // The identity rotation (not the zero quaternion).
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  float& operator[](int i) {
    if (i == 0) return x;
    if (i == 1) return y;
    if (i == 2) return z;
    if (i == 3) return w;
    math_detail::ThrowBadIndex("Invalid Quaternion index!");
  }
  float operator[](int i) const { return const_cast<Quaternion&>(*this)[i]; }

  void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

  // Degrees about z, then x, then y (each about the fixed frame's axes).
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
  // Angles (degrees, each in 0..360) that Euler() turns back into this rotation. At the poles
  // (x = 90 or 270) z is 0 and y carries the whole turn.
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }

  // Rotation of `angleDeg` degrees about `axis` (normalised here; a zero axis gives identity).
  static Quaternion AngleAxis(float angleDeg, const Vector3& axis);
  void ToAngleAxis(float& angleDeg, Vector3& axis) const;
  // Rotation whose forward (+z) is `forward` and whose up is as close to `upwards` as possible.
  // A zero forward gives identity.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up());
  void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up()) {
    *this = LookRotation(view, up);
  }
  // Shortest rotation that turns direction `from` into direction `to`.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }

  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static Quaternion Inverse(const Quaternion& q) {
    float sqr = Dot(q, q);
    if (sqr <= 0.0f) return identity();
    float inv = 1.0f / sqr;
    return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
  }
  // Angle in degrees (0..180) of the rotation that takes a to b.
  static float Angle(const Quaternion& a, const Quaternion& b) {
    float d = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    return d > 1.0f - kEpsilon ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
  }

  // Both take the shorter way round; t clamped to 0..1.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    Quaternion r(a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t,
                 a.z + (sign * b.z - a.z) * t, a.w + (sign * b.w - a.w) * t);
    return r.normalized();
  }
  // Turns `from` toward `to` by at most maxDegreesDelta.
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
  }

  // Unit length; identity for a (nearly) zero quaternion.
  Quaternion normalized() const {
    float mag = std::sqrt(Dot(*this, *this));
    if (!(mag > 1e-20f)) return identity();  // also catches NaN
    return {x / mag, y / mag, z / mag, w / mag};
  }
  void Normalize() { *this = normalized(); }
  static Quaternion Normalize(const Quaternion& q) { return q.normalized(); }

  // Five decimals: "(0.00000, 0.70711, 0.00000, 0.70711)".
  std::string ToString() const;
  std::string ToString(int decimals) const;
};

// a * b rotates by b first, then by a.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
constexpr Quaternion& operator*=(Quaternion& a, const Quaternion& b) { return a = a * b; }

// Rotates v (q assumed unit length).
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
  // v' = v + 2w(u x v) + 2u x (u x v), with u the vector part.
  float tx = 2.0f * (q.y * v.z - q.z * v.y);
  float ty = 2.0f * (q.z * v.x - q.x * v.z);
  float tz = 2.0f * (q.x * v.y - q.y * v.x);
  return {v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
          v.z + q.w * tz + (q.x * ty - q.y * tx)};
}

// Approximate: the same rotation up to float rounding (dot product above 1 - 1e-6). q and -q, the
// same rotation written twice, compare unequal, as in the usual engines.
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
  return Quaternion::Dot(a, b) > 1.0f - Quaternion::kEpsilon;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const Quaternion& q);

namespace math_detail {
// The rotation whose matrix has these orthonormal columns (images of right, up, forward).
Quaternion QuaternionFromColumns(const Vector3& c0, const Vector3& c1, const Vector3& c2);
}  // namespace math_detail

static_assert(sizeof(Quaternion) == 4 * sizeof(float), "Quaternion must stay packed");

}  // namespace engine
