#pragma once
// 4x4 float matrix acting on column vectors (p' = M * p), stored column-major so it can be handed
// to a renderer as is. Projections follow the OpenGL clip conventions: the camera looks down -z
// and depth maps near..far to -1..1.
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

struct Matrix4x4 {
  // data[col * 4 + row]. Zero by default.
  float data[16] = {};

  constexpr Matrix4x4() = default;
  // From four columns.
  constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
      : data{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w,
             c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

  static constexpr Matrix4x4 zero() { return {}; }
  static constexpr Matrix4x4 identity() {
    return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  }

  // Element access by row and column.
  constexpr float& operator()(int row, int col) { return data[col * 4 + row]; }
  constexpr float operator()(int row, int col) const { return data[col * 4 + row]; }
  // Element by column-major index 0..15.
  float& operator[](int index) {
    if (index < 0 || index > 15) math_detail::ThrowBadIndex("Invalid matrix index!");
    return data[index];
  }
  float operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }

  Vector4 GetColumn(int col) const {
    CheckIndex(col);
    return {data[col * 4], data[col * 4 + 1], data[col * 4 + 2], data[col * 4 + 3]};
  }
  Vector4 GetRow(int row) const {
    CheckIndex(row);
    return {data[row], data[4 + row], data[8 + row], data[12 + row]};
  }
  void SetColumn(int col, const Vector4& v) {
    CheckIndex(col);
    data[col * 4] = v.x; data[col * 4 + 1] = v.y; data[col * 4 + 2] = v.z; data[col * 4 + 3] = v.w;
  }
  void SetRow(int row, const Vector4& v) {
    CheckIndex(row);
    data[row] = v.x; data[4 + row] = v.y; data[8 + row] = v.z; data[12 + row] = v.w;
  }
  // The translation column.
  Vector3 GetPosition() const { return {data[12], data[13], data[14]}; }

  // Full transform with the perspective divide.
  Vector3 MultiplyPoint(const Vector3& p) const {
    const float* m = data;
    float px = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float py = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float pz = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float pw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    float inv = 1.0f / pw;
    return {px * inv, py * inv, pz * inv};
  }
  // Affine transform (the bottom row taken as 0 0 0 1): faster for TRS matrices.
  constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
    const float* m = data;
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Rotation and scale only: for directions.
  constexpr Vector3 MultiplyVector(const Vector3& v) const {
    const float* m = data;
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  // Inverse; the zero matrix when this one is singular (see TryInverse).
  Matrix4x4 inverse() const;
  // Writes the inverse and returns true, or returns false for a singular matrix.
  bool TryInverse(Matrix4x4& result) const;
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  Matrix4x4 transpose() const;
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
  float determinant() const;
  bool isIdentity() const;
  // The rotation part of a TRS matrix (scale divided out).
  Quaternion rotation() const;
  // Length of each of the first three columns: the scale of a TRS matrix without shear.
  Vector3 lossyScale() const;

  // Translation * rotation * scale: scales first, then rotates, then moves.
  static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
  static Matrix4x4 Translate(const Vector3& v);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& v);
  // Placed at `from`, its forward toward `to`.
  static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);
  // Perspective projection; fov is the vertical field of view in degrees.
  static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  // One row per line.
  std::string ToString() const;

 private:
  static void CheckIndex(int i) {
    if (i < 0 || i > 3) math_detail::ThrowBadIndex("Invalid matrix row or column!");
  }
};

inline Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c) {
    const float* bc = b.data + c * 4;
    for (int row = 0; row < 4; ++row) {
      r.data[c * 4 + row] = a.data[row] * bc[0] + a.data[4 + row] * bc[1] +
                            a.data[8 + row] * bc[2] + a.data[12 + row] * bc[3];
    }
  }
  return r;
}
inline Matrix4x4& operator*=(Matrix4x4& a, const Matrix4x4& b) { return a = a * b; }
constexpr Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
  const float* d = m.data;
  return {d[0] * v.x + d[4] * v.y + d[8] * v.z + d[12] * v.w,
          d[1] * v.x + d[5] * v.y + d[9] * v.z + d[13] * v.w,
          d[2] * v.x + d[6] * v.y + d[10] * v.z + d[14] * v.w,
          d[3] * v.x + d[7] * v.y + d[11] * v.z + d[15] * v.w};
}
// Exact, element by element.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m);

static_assert(sizeof(Matrix4x4) == 16 * sizeof(float), "Matrix4x4 must stay packed");

}  // namespace engine
