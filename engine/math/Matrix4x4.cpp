/*
 * Builds, inverts, takes apart and prints 4x4 transforms. Inverse and determinant share one set of
 * 2x2 minors computed in double, and narrow to float at the end. The transform builders fill
 * elements directly through (row, column), with TRS building on Rotate and LookAt on TRS. The
 * projection builders divide by their ranges unchecked, so callers must pass bounds that differ.
 */
#include "engine/math/Matrix4x4.h"

#include <ostream>

namespace engine {

namespace {

// The 2x2 minors of the top two rows (s) and the bottom two rows (c) that the determinant and the
// inverse are expanded over, in double.
struct Minors {
  // TryInverse unpacks these by position, so their order must match the names in its structured
  // binding.
  double s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5;
  // Each product pairs a top minor with the bottom minor of the other two columns: s0 covers
  // columns 0 and 1, c5 covers 2 and 3. A scale of (2, 3, 4) has s0 = 6 and c5 = 4, with the other
  // products 0, giving 24.
  double determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

// Takes any callable a(row, column); both callers pass one that widens to double, so the
// subtractions lose less precision.
template <class A>
Minors MinorsOf(const A& a) {
  Minors m;
  m.s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
  m.s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
  m.s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
  m.s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
  m.s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
  m.s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
  m.c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
  m.c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
  m.c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
  m.c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
  m.c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
  m.c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
  return m;
}

}  // namespace

bool Matrix4x4::TryInverse(Matrix4x4& result) const {
  // Cofactor expansion over pairs of 2x2 minors, in double so that ill-conditioned but valid
  // matrices (projections with a far plane far away) still invert cleanly.
  auto a = [this](int r, int c) { return static_cast<double>(data[c * 4 + r]); };
  const Minors m = MinorsOf(a);
  const auto [s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5] = m;
  double det = m.determinant();
  // The test is for exact zero, so a nearly singular matrix still inverts, with large entries. NaN
  // or infinite input fails here, and result is then left untouched.
  if (det == 0.0 || !std::isfinite(det)) return false;
  double inv = 1.0 / det;
  // All entries are finished in out before result is written, so result may be this same matrix.
  double out[4][4] = {
      {(a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3), (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3),
       (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3), (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3)},
      {(-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1), (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1),
       (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1), (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1)},
      {(a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0), (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0),
       (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0), (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0)},
      {(-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0), (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0),
       (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0), (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0)}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) result(r, c) = static_cast<float>(out[r][c] * inv);
  return true;
}

Matrix4x4 Matrix4x4::inverse() const {
  Matrix4x4 result;
  if (!TryInverse(result)) return zero();
  return result;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t(r, c) = (*this)(c, r);
  return t;
}

float Matrix4x4::determinant() const {
  auto a = [this](int r, int c) { return static_cast<double>(data[c * 4 + r]); };
  // Narrowing can turn a tiny determinant into 0: scaling three axes by 1e-16 gives 1e-48, below
  // float range, yet TryInverse succeeds. Use TryInverse to test for invertibility.
  return static_cast<float>(MinorsOf(a).determinant());
}

// Exact comparison: a product that should cancel out but carries rounding error does not count as
// identity.
bool Matrix4x4::isIdentity() const { return *this == identity(); }

Quaternion Matrix4x4::rotation() const {
  // Built from the forward and up columns, which divides out scale and tolerates slight shear.
  return Quaternion::LookRotation(static_cast<Vector3>(GetColumn(2)),
                                  static_cast<Vector3>(GetColumn(1)));
}

Vector3 Matrix4x4::lossyScale() const {
  Vector3 s(static_cast<Vector3>(GetColumn(0)).magnitude(),
            static_cast<Vector3>(GetColumn(1)).magnitude(),
            static_cast<Vector3>(GetColumn(2)).magnitude());
  // A mirrored basis shows up as a negative x scale.
  Vector3 c0 = static_cast<Vector3>(GetColumn(0));
  Vector3 c1 = static_cast<Vector3>(GetColumn(1));
  Vector3 c2 = static_cast<Vector3>(GetColumn(2));
  // Lengths lose signs, and the triple product recovers just the handedness. A scale of (1, -2, 1)
  // reads back as (-1, 2, 1), and two negative axes read back as positive.
  if (Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0.0f) s.x = -s.x;
  return s;
}

// Expects a unit quaternion; it is not normalised here, and another length would bring in scale or
// skew.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  // Each braced group is a column, not a row. For 90 degrees about z, zz and wz are both 1, so the
  // first column is (0, 1, 0): x turns onto y.
  return {{1.0f - (yy + zz), xy + wz, xz - wy, 0.0f},
          {xy - wz, 1.0f - (xx + zz), yz + wx, 0.0f},
          {xz + wy, yz - wx, 1.0f - (xx + yy), 0.0f},
          {0.0f, 0.0f, 0.0f, 1.0f}};
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  Matrix4x4 m = Rotate(rotation);
  // Scaling the columns equals multiplying by a scale matrix on the right, without a full matrix
  // product. The bottom row stays 0 0 0 1, as MultiplyPoint3x4 requires.
  for (int r = 0; r < 3; ++r) {
    m(r, 0) *= scale.x;
    m(r, 1) *= scale.y;
    m(r, 2) *= scale.z;
  }
  m(0, 3) = position.x;
  m(1, 3) = position.y;
  m(2, 3) = position.z;
  return m;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
  Matrix4x4 m = identity();
  m(0, 3) = v.x;
  m(1, 3) = v.y;
  m(2, 3) = v.z;
  return m;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
  Matrix4x4 m;
  m(0, 0) = v.x;
  m(1, 1) = v.y;
  m(2, 2) = v.z;
  // The matrix starts as zeros; without this, w would become 0 and MultiplyPoint would divide by
  // it.
  m(3, 3) = 1.0f;
  return m;
}

// Places an object in the world; it is not a view matrix, which would map the other way, from
// world to camera.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float zNear, float zFar) {
  // Cotangent of half the vertical angle: 90 degrees gives 1, and narrower angles magnify.
  float f = 1.0f / std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
  // Negative when zNear < zFar, which supplies the minus signs Frustum writes out. With near 1 and
  // far 3, the depth terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
  float depth = zNear - zFar;
  Matrix4x4 m;
  m(0, 0) = f / aspect;
  m(1, 1) = f;
  m(2, 2) = (zFar + zNear) / depth;
  m(2, 3) = 2.0f * zFar * zNear / depth;
  // Puts -z into w, so the later divide shrinks things with distance.
  m(3, 2) = -1.0f;
  return m;
}

// The side bounds are measured on the near plane, hence the factor zNear in the x and y scales.
Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear,
                             float zFar) {
  Matrix4x4 m;
  m(0, 0) = 2.0f * zNear / (right - left);
  // Shifts an off-centre view; symmetric bounds make it 0.
  m(0, 2) = (right + left) / (right - left);
  m(1, 1) = 2.0f * zNear / (top - bottom);
  m(1, 2) = (top + bottom) / (top - bottom);
  m(2, 2) = -(zFar + zNear) / (zFar - zNear);
  m(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
  m(3, 2) = -1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  // Starting from identity keeps w at 1, so size does not change with depth.
  Matrix4x4 m = identity();
  m(0, 0) = 2.0f / (right - left);
  m(1, 1) = 2.0f / (top - bottom);
  m(2, 2) = -2.0f / (zFar - zNear);
  // Centres the range: left 0 and right 800 give scale 0.0025 and offset -1, so x = 800 lands on
  // 1.
  m(0, 3) = -(right + left) / (right - left);
  m(1, 3) = -(top + bottom) / (top - bottom);
  m(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return m;
}

std::string Matrix4x4::ToString() const {
  std::string text;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      text += math_detail::FormatFloat((*this)(r, c), 5);
      // Tabs separate columns and each row ends in a newline, the last one included.
      text += c < 3 ? '\t' : '\n';
    }
  }
  return text;
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i)
    if (a.data[i] != b.data[i]) return false;
  return true;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) { return os << m.ToString(); }

}  // namespace engine
