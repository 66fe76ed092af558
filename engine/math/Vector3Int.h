/*
 * Provides a triple of ints with arithmetic, exact comparison and a hash consistent with that
 * comparison. Length and distance are handed to the float Vector3 through the explicit conversion,
 * and float vectors come back through one of the three rounding functions. The other operations
 * work per component in int, so their results must stay within its range.
 */
#pragma once
// Three-component integer vector. Compared exactly.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/math/Vector3.h"

namespace engine {

struct Vector3Int {
  int x = 0;
  int y = 0;
  int z = 0;

  constexpr Vector3Int() = default;
  // Leaving out z gives a vector in the z = 0 plane.
  constexpr Vector3Int(int x_, int y_, int z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr explicit operator Vector3() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }

  static constexpr Vector3Int zero() { return {0, 0, 0}; }
  static constexpr Vector3Int one() { return {1, 1, 1}; }
  static constexpr Vector3Int up() { return {0, 1, 0}; }
  static constexpr Vector3Int down() { return {0, -1, 0}; }
  static constexpr Vector3Int left() { return {-1, 0, 0}; }
  static constexpr Vector3Int right() { return {1, 0, 0}; }
  static constexpr Vector3Int forward() { return {0, 0, 1}; }
  static constexpr Vector3Int back() { return {0, 0, -1}; }

  int& operator[](int i) {
    if (i == 0) return x;
    if (i == 1) return y;
    if (i == 2) return z;
    // Reached for an index outside 0..2; it must not return, as there is no component to refer to.
    math_detail::ThrowBadIndex("Invalid Vector3Int index!");
  }
  // Shares the mutable overload's index check and returns a copy, so the const object is only
  // read.
  int operator[](int i) const { return const_cast<Vector3Int&>(*this)[i]; }

  void Set(int newX, int newY, int newZ) { x = newX; y = newY; z = newZ; }
  // All three squares are added in int: components of 26754 give 2147329548, which fits, while
  // 26755 in each would overflow 32 bits.
  constexpr int sqrMagnitude() const { return x * x + y * y + z * z; }
  // Squares in float, so it does not share the int range limit of sqrMagnitude.
  float magnitude() const { return static_cast<Vector3>(*this).magnitude(); }

  static float Distance(const Vector3Int& a, const Vector3Int& b) {
    // Both points become float before the subtraction, so the difference cannot overflow int, but
    // components beyond 16777216 in size may be rounded first.
    return Vector3::Distance(static_cast<Vector3>(a), static_cast<Vector3>(b));
  }
  static constexpr Vector3Int Min(const Vector3Int& a, const Vector3Int& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static constexpr Vector3Int Max(const Vector3Int& a, const Vector3Int& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  static Vector3Int FloorToInt(const Vector3& v) {
    return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
  }
  static Vector3Int CeilToInt(const Vector3& v) {
    return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
  }
  static Vector3Int RoundToInt(const Vector3& v) {
    return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
  }

  std::string ToString() const;
};

constexpr Vector3Int operator+(const Vector3Int& a, const Vector3Int& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3Int operator-(const Vector3Int& a, const Vector3Int& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3Int operator-(const Vector3Int& v) { return {-v.x, -v.y, -v.z}; }
constexpr Vector3Int operator*(const Vector3Int& v, int d) { return {v.x * d, v.y * d, v.z * d}; }
constexpr Vector3Int operator*(int d, const Vector3Int& v) { return {v.x * d, v.y * d, v.z * d}; }
// Each quotient rounds toward zero, so (-3, 3, 5) / 2 is (-1, 1, 2). d must not be zero.
constexpr Vector3Int operator/(const Vector3Int& v, int d) { return {v.x / d, v.y / d, v.z / d}; }
constexpr Vector3Int& operator+=(Vector3Int& a, const Vector3Int& b) { return a = a + b; }
constexpr Vector3Int& operator-=(Vector3Int& a, const Vector3Int& b) { return a = a - b; }
constexpr bool operator==(const Vector3Int& a, const Vector3Int& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(const Vector3Int& a, const Vector3Int& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const Vector3Int& v);

}  // namespace engine

template <>
struct std::hash<engine::Vector3Int> {
  size_t operator()(const engine::Vector3Int& v) const noexcept {
    // Multiplying before each XOR makes the component order count, so swapping x and z normally
    // changes the result. Three ints do not fit in a 64-bit value, so different vectors may share
    // a hash and operator== has to tell them apart. Unsigned overflow here simply wraps.
    size_t h = std::hash<int>()(v.x);
    h = h * 1000003u ^ std::hash<int>()(v.y);
    return h * 1000003u ^ std::hash<int>()(v.z);
  }
};
