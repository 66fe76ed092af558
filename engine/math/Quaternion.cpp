#include "engine/math/Quaternion.h"

#include <ostream>

namespace engine {

namespace {

// Degrees wrapped into [0, 360), without -0 or a rounded-up 360.
float WrapDegrees(double deg) {
  double wrapped = std::fmod(deg, 360.0);
  if (wrapped < 0.0) wrapped += 360.0;
  float f = static_cast<float>(wrapped);
  if (f >= 360.0f || f == 0.0f) f = 0.0f;
  return f;
}

Vector3 AnyPerpendicular(const Vector3& u) {
  Vector3 other = Mathf::Abs(u.x) < 0.9f ? Vector3::right() : Vector3::up();
  return Vector3::Cross(u, other).normalized();
}

}  // namespace

namespace math_detail {

Quaternion QuaternionFromColumns(const Vector3& c0, const Vector3& c1, const Vector3& c2) {
  // m(row, col): column 0 is c0 and so on. The largest of w, x, y, z is found first so the
  // square root and the divisions stay well conditioned.
  float m00 = c0.x, m10 = c0.y, m20 = c0.z;
  float m01 = c1.x, m11 = c1.y, m21 = c1.z;
  float m02 = c2.x, m12 = c2.y, m22 = c2.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

}  // namespace math_detail

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  float hx = xDeg * Mathf::Deg2Rad * 0.5f;
  float hy = yDeg * Mathf::Deg2Rad * 0.5f;
  float hz = zDeg * Mathf::Deg2Rad * 0.5f;
  Quaternion qx(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
  Quaternion qy(0.0f, std::sin(hy), 0.0f, std::cos(hy));
  Quaternion qz(0.0f, 0.0f, std::sin(hz), std::cos(hz));
  // z is applied first, then x, then y.
  return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
  // Worked in double: near the poles the float elements lose the digits the angles need.
  double qx = x, qy = y, qz = z, qw = w;
  double norm = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (!(norm > 0.0)) return Vector3::zero();
  qx /= norm; qy /= norm; qz /= norm; qw /= norm;
  // Elements of the rotation matrix R = Ry * Rx * Rz.
  double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
  double m02 = 2.0 * (qx * qz + qw * qy);
  double m10 = 2.0 * (qx * qy + qw * qz);
  double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  double m12 = 2.0 * (qy * qz - qw * qx);
  double m20 = 2.0 * (qx * qz - qw * qy);
  double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
  constexpr double kToDeg = 180.0 / 3.14159265358979323846;
  double cosX = std::sqrt(m10 * m10 + m11 * m11);
  double ax = std::atan2(-m12, cosX);
  double ay, az;
  if (cosX > 1e-6) {
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: y and z turn about the same axis, so y takes it all.
    ay = std::atan2(-m20, m00);
    az = 0.0;
  }
  return {WrapDegrees(ax * kToDeg), WrapDegrees(ay * kToDeg), WrapDegrees(az * kToDeg)};
}

Quaternion Quaternion::AngleAxis(float angleDeg, const Vector3& axis) {
  float mag = axis.magnitude();
  if (mag < Vector3::kEpsilon) return identity();
  float half = angleDeg * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half) / mag;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
  Quaternion q = normalized();
  float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  angleDeg = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;
  if (s < 1e-7f) {
    axis = Vector3::right();
    angleDeg = 0.0f;
  } else {
    axis = Vector3(q.x / s, q.y / s, q.z / s);
  }
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
  Vector3 f = forward.normalized();
  if (f == Vector3::zero()) return identity();
  Vector3 r = Vector3::Cross(upwards, f);
  if (r.sqrMagnitude() < 1e-12f) {
    // Up parallel to forward (or zero): any up will do.
    return FromToRotation(Vector3::forward(), f);
  }
  r = r.normalized();
  Vector3 u = Vector3::Cross(f, r);
  return math_detail::QuaternionFromColumns(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = from.normalized(), b = to.normalized();
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  float d = Vector3::Dot(a, b);
  if (d < -1.0f + 1e-6f) {
    // Opposite directions: half a turn about any perpendicular axis.
    Vector3 axis = AnyPerpendicular(a);
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  // The half-angle quaternion built from the cross product and 1 + cos.
  Vector3 c = Vector3::Cross(a, b);
  return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  float d = Dot(a, b);
  Quaternion end = b;
  if (d < 0.0f) {
    d = -d;
    end = {-b.x, -b.y, -b.z, -b.w};
  }
  if (d > 0.9995f) return LerpUnclamped(a, end, t);
  float theta = std::acos(Mathf::Min(d, 1.0f));
  float sinTheta = std::sin(theta);
  float wa = std::sin((1.0f - t) * theta) / sinTheta;
  float wb = std::sin(t * theta) / sinTheta;
  return Quaternion(a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb,
                    a.w * wa + end.w * wb)
      .normalized();
}

std::string Quaternion::ToString() const { return ToString(5); }

std::string Quaternion::ToString(int decimals) const {
  using math_detail::FormatFloat;
  return "(" + FormatFloat(x, decimals) + ", " + FormatFloat(y, decimals) + ", " +
         FormatFloat(z, decimals) + ", " + FormatFloat(w, decimals) + ")";
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q) { return os << q.ToString(); }

}  // namespace engine
