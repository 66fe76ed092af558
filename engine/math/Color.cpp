/*
 * Converts colours between linear and gamma space and between RGB and HSV, blends byte colours and
 * prints both kinds as text. Each function works only on its arguments, with no shared state. The
 * stream operators go through ToString, whose float form defaults to three decimals.
 */
#include "engine/math/Color.h"

#include <ostream>

namespace engine {

namespace {

float ToLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float ToGamma(float c) {
  // Negative input ends at 0 here, while ToLinear keeps its sign, so a negative channel does not
  // survive a round trip.
  if (c <= 0.0f) return 0.0f;
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

}  // namespace

Color Color::linear() const { return {ToLinear(r), ToLinear(g), ToLinear(b), a}; }

Color Color::gamma() const { return {ToGamma(r), ToGamma(g), ToGamma(b), a}; }

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
  float max = rgb.maxColorComponent();
  float min = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
  float delta = max - min;
  v = max;
  s = max > 0.0f ? delta / max : 0.0f;
  // Greys have no hue; leaving here also avoids dividing by a zero delta.
  if (delta <= 0.0f) {
    h = 0.0f;
    return;
  }
  if (max == rgb.r) {
    h = (rgb.g - rgb.b) / delta;
  } else if (max == rgb.g) {
    h = (rgb.b - rgb.r) / delta + 2.0f;
  } else {
    h = (rgb.r - rgb.g) / delta + 4.0f;
  }
  h /= 6.0f;
  // Red with more blue than green lands below zero: (1, 0, 0.5) gives -0.5 / 6 = -0.083, wrapped
  // to 0.917.
  if (h < 0.0f) h += 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  Color c(v, v, v, 1.0f);
  if (s > 0.0f) {
    // A hue that is no number (a script's 0/0) reads as red rather than a colour of NaNs.
    float h6 = Mathf::Repeat(std::isfinite(h) ? h : 0.0f, 1.0f) * 6.0f;
    // Repeat can return exactly 1 for a tiny negative hue, making h6 6; the modulo brings that
    // back to sector 0.
    const int sector = math_detail::SaturateToInt(std::floor(h6)) % 6;
    float f = h6 - std::floor(h6);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
      case 0: c = {v, t, p, 1.0f}; break;
      case 1: c = {q, v, p, 1.0f}; break;
      case 2: c = {p, v, t, 1.0f}; break;
      case 3: c = {p, q, v, 1.0f}; break;
      case 4: c = {t, p, v, 1.0f}; break;
      default: c = {v, p, q, 1.0f}; break;
    }
  }
  if (!hdr) {
    c.r = Mathf::Clamp01(c.r);
    c.g = Mathf::Clamp01(c.g);
    c.b = Mathf::Clamp01(c.b);
  }
  return c;
}

std::string Color::ToString() const { return ToString(3); }

std::string Color::ToString(int decimals) const {
  using math_detail::FormatFloat;
  return "RGBA(" + FormatFloat(r, decimals) + ", " + FormatFloat(g, decimals) + ", " +
         FormatFloat(b, decimals) + ", " + FormatFloat(a, decimals) + ")";
}

std::ostream& operator<<(std::ostream& os, const Color& c) { return os << c.ToString(); }

Color32 Color32::LerpUnclamped(const Color32& x, const Color32& y, float t) {
  auto channel = [t](uint8_t from, uint8_t to) {
    float v = from + (to - from) * t;
    // Clamp before narrowing, since an unclamped t can leave the byte range: 0 to 255 at t = 2
    // gives 510, stored as 255.
    return static_cast<uint8_t>(Mathf::Clamp(Mathf::RoundToInt(v), 0, 255));
  };
  return {channel(x.r, y.r), channel(x.g, y.g), channel(x.b, y.b), channel(x.a, y.a)};
}

std::string Color32::ToString() const {
  return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
         std::to_string(a) + ")";
}

std::ostream& operator<<(std::ostream& os, const Color32& c) { return os << c.ToString(); }

}  // namespace engine
