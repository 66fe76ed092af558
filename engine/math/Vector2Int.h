/*
 * Holds a pair of ints with the arithmetic, exact comparison and hash that let it serve as a key
 * in unordered containers. Conversion to the float Vector2 has to be asked for, and the way back
 * goes through FloorToInt, CeilToInt or RoundToInt, so the caller picks the rounding. Sums,
 * products and squared length stay in int and must fit there, while length and distance are worked
 * out in float.
 */
#pragma once
// Two-component integer vector (grid cells, pixel sizes). Compared exactly.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/math/Vector2.h"

namespace engine {

struct Vector2Int {
  int x = 0;
  int y = 0;

  constexpr Vector2Int() = default;
  constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}

  static constexpr Vector2Int zero() { return {0, 0}; }
  static constexpr Vector2Int one() { return {1, 1}; }
  static constexpr Vector2Int up() { return {0, 1}; }
  static constexpr Vector2Int down() { return {0, -1}; }
  static constexpr Vector2Int left() { return {-1, 0}; }
  static constexpr Vector2Int right() { return {1, 0}; }

  int& operator[](int i) {
    if (i == 0) return x;
    if (i == 1) return y;
    // The function has no value to return past this point, so this call must not come back.
    math_detail::ThrowBadIndex("Invalid Vector2Int index!");
  }
  // Borrows the mutable overload so the index check exists once. The cast only reads, and the
  // result is a copy, so a const vector stays unchanged.
  int operator[](int i) const { return const_cast<Vector2Int&>(*this)[i]; }

  constexpr explicit operator Vector2() const {
    return {static_cast<float>(x), static_cast<float>(y)};
  }

  void Set(int newX, int newY) { x = newX; y = newY; }
  // The sum must fit in int: two components of 32767 give 2147352578, which fits, but two of 32768
  // do not.
  constexpr int sqrMagnitude() const { return x * x + y * y; }
  // Each product has a float operand, so a component of 50000, whose square exceeds a 32-bit int,
  // still works.
  float magnitude() const { return std::sqrt(static_cast<float>(x) * x + static_cast<float>(y) * y); }
  void Clamp(const Vector2Int& min, const Vector2Int& max) {
    x = Mathf::Clamp(x, min.x, max.x);
    y = Mathf::Clamp(y, min.y, max.y);
  }

  static float Distance(const Vector2Int& a, const Vector2Int& b) {
    // Subtracting before the conversion keeps small gaps between large coordinates: 16777217 -
    // 16777216 gives 1, though both would become the same float. The difference itself must fit in
    // int.
    float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
  }
  static constexpr Vector2Int Min(const Vector2Int& a, const Vector2Int& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
  }
  static constexpr Vector2Int Max(const Vector2Int& a, const Vector2Int& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
  }
  static constexpr Vector2Int Scale(const Vector2Int& a, const Vector2Int& b) {
    return {a.x * b.x, a.y * b.y};
  }
  static Vector2Int FloorToInt(const Vector2& v) {
    return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)};
  }
  static Vector2Int CeilToInt(const Vector2& v) {
    return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)};
  }
  static Vector2Int RoundToInt(const Vector2& v) {
    return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)};
  }

  std::string ToString() const;
};

constexpr Vector2Int operator+(const Vector2Int& a, const Vector2Int& b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2Int operator-(const Vector2Int& a, const Vector2Int& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2Int operator-(const Vector2Int& v) { return {-v.x, -v.y}; }
constexpr Vector2Int operator*(const Vector2Int& v, int d) { return {v.x * d, v.y * d}; }
constexpr Vector2Int operator*(int d, const Vector2Int& v) { return {v.x * d, v.y * d}; }
// Multiplies per component and is not a dot product: (2, 3) * (4, 5) is (8, 15).
constexpr Vector2Int operator*(const Vector2Int& a, const Vector2Int& b) { return {a.x * b.x, a.y * b.y}; }
// Integer division, rounding toward zero.
constexpr Vector2Int operator/(const Vector2Int& v, int d) { return {v.x / d, v.y / d}; }
constexpr Vector2Int& operator+=(Vector2Int& a, const Vector2Int& b) { return a = a + b; }
constexpr Vector2Int& operator-=(Vector2Int& a, const Vector2Int& b) { return a = a - b; }
constexpr bool operator==(const Vector2Int& a, const Vector2Int& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(const Vector2Int& a, const Vector2Int& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const Vector2Int& v);

}  // namespace engine

template <>
struct std::hash<engine::Vector2Int> {
  size_t operator()(const engine::Vector2Int& v) const noexcept {
    // Puts x in the upper 32 bits and y in the lower, so different vectors give different 64-bit
    // keys. The casts to uint32_t prevent sign extension: without the one on y, a y of -1 would
    // set the upper bits too and wipe out x.
    return std::hash<uint64_t>()((static_cast<uint64_t>(static_cast<uint32_t>(v.x)) << 32) |
                                 static_cast<uint32_t>(v.y));
  }
};
