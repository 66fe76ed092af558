/*
 * Defines two plain four-channel colour values and the arithmetic on them. Color does its maths in
 * float and may leave 0..1, which suits intermediate results and bright light; Color32 holds the
 * same channels as bytes for pixels. Explicit conversions link the two: going to bytes clamps and
 * rounds, going back divides by 255. Both types have a fixed packed layout, checked at the end.
 */
#pragma once
// Colours: Color (float channels, usually 0..1) and Color32 (bytes).
#include <cstdint>

#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"

namespace engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  // A default Color is fully transparent black, whereas the constructor taking three channels
  // gives alpha 1.
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  constexpr explicit operator Vector4() const { return {r, g, b, a}; }

  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  // Slightly warm rather than pure (1, 1, 0): the channels equal 255, 235 and 4 out of 255.
  static constexpr Color yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
  static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color grey() { return gray(); }
  static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  float& operator[](int i) {
    if (i == 0) return r;
    if (i == 1) return g;
    if (i == 2) return b;
    if (i == 3) return a;
    // ThrowBadIndex is [[noreturn]], so no return has to follow it.
    math_detail::ThrowBadIndex("Invalid Color index!");
  }
  // Borrows the checked non-const version; the cast does no harm to const objects because the
  // channel is just read and returned by value.
  float operator[](int i) const { return const_cast<Color&>(*this)[i]; }

  // Perceived brightness (Rec. 601 weights).
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  // Alpha is left out, so RGBToHSV can use this as the value of a colour.
  constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
  // sRGB <-> linear conversions of the colour channels (alpha unchanged).
  Color linear() const;
  Color gamma() const;

  // t outside 0..1 extrapolates: from 0.2 to 0.6 with t = 2 gives 1.0. Nothing clamps the result.
  static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  static constexpr Color Lerp(const Color& x, const Color& y, float t) {
    return LerpUnclamped(x, y, Mathf::Clamp01(t));
  }
  // Hue, saturation and value each in 0..1.
  static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
  // With hdr true the channels are left as computed, so v = 2 can give channels of 2; false clamps
  // each colour channel to 0..1. Alpha comes back as 1 either way, and h wraps, so 1.25 means the
  // same hue as 0.25.
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);

  // "RGBA(1.000, 0.000, 0.000, 1.000)".
  std::string ToString() const;
  std::string ToString(int decimals) const;
};

constexpr Color operator+(const Color& x, const Color& y) {
  return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y) {
  return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
// Component-wise (tinting).
constexpr Color operator*(const Color& x, const Color& y) {
  return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
// Alpha is scaled along with the colour: opaque white times 0.5 is also half transparent. Restore
// a afterwards when just the brightness should change.
constexpr Color operator*(const Color& c, float d) { return {c.r * d, c.g * d, c.b * d, c.a * d}; }
constexpr Color operator*(float d, const Color& c) { return {c.r * d, c.g * d, c.b * d, c.a * d}; }
constexpr Color operator/(const Color& c, float d) { return {c.r / d, c.g / d, c.b / d, c.a / d}; }
constexpr Color& operator+=(Color& x, const Color& y) { return x = x + y; }
constexpr Color& operator-=(Color& x, const Color& y) { return x = x - y; }
constexpr Color& operator*=(Color& x, const Color& y) { return x = x * y; }
constexpr Color& operator*=(Color& x, float d) { return x = x * d; }
// Approximate, like the vectors.
constexpr bool operator==(const Color& x, const Color& y) {
  // Comparing as Vector4 keeps one tolerance rule for colours and vectors, and makes alpha count
  // too.
  return static_cast<Vector4>(x) == static_cast<Vector4>(y);
}
constexpr bool operator!=(const Color& x, const Color& y) { return !(x == y); }
std::ostream& operator<<(std::ostream& os, const Color& c);

// Byte colour in r, g, b, a memory order. Arithmetic belongs in Color or LerpUnclamped, since
// adding bytes directly would wrap past 255.
struct Color32 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Channels clamped to 0..1, then scaled to 0..255 and rounded.
  explicit Color32(const Color& c)
      : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
  // Divides by 255 rather than 256 so that 255 maps to exactly 1. A byte converted to Color and
  // back returns unchanged, because ToByte rounds to the nearest step.
  constexpr explicit operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

  uint8_t& operator[](int i) {
    if (i == 0) return r;
    if (i == 1) return g;
    if (i == 2) return b;
    if (i == 3) return a;
    math_detail::ThrowBadIndex("Invalid Color32 index!");
  }
  uint8_t operator[](int i) const { return const_cast<Color32&>(*this)[i]; }

  // Blends in float per channel, then rounds and clamps, so extrapolation saturates: 100 to 200
  // with t = 2 would be 300 and is stored as 255.
  static Color32 LerpUnclamped(const Color32& x, const Color32& y, float t);
  static Color32 Lerp(const Color32& x, const Color32& y, float t) {
    return LerpUnclamped(x, y, Mathf::Clamp01(t));
  }

  // "RGBA(255, 0, 0, 255)".
  std::string ToString() const;

 private:
  static uint8_t ToByte(float f) {
    // Clamping has to come before the cast, or 1.2 would scale to 306 and wrap to 50. Halves round
    // to even, so 0.5 becomes 127.5 and then 128. NaN slips through Clamp01 but RoundToInt turns
    // it into 0.
    return static_cast<uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(f) * 255.0f));
  }
};

// Exact, unlike Color: bytes carry no rounding noise to tolerate.
constexpr bool operator==(const Color32& x, const Color32& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
constexpr bool operator!=(const Color32& x, const Color32& y) { return !(x == y); }
std::ostream& operator<<(std::ostream& os, const Color32& c);

// A virtual method or an extra field would break code that treats the channels as four consecutive
// floats.
static_assert(sizeof(Color) == 4 * sizeof(float), "Color must stay packed");
static_assert(sizeof(Color32) == 4, "Color32 must be 4 bytes (RGBA pixels)");

}  // namespace engine
