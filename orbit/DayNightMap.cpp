/*
 * Blends a day and a night picture into a target of the same size, weighting each pixel by the
 * height of the Sun over its place. Paint checks its input, asks SunPosition once for the
 * sub-solar point, then splits the sine of the altitude into column and row factors so that no
 * trigonometry runs per pixel. Daylight answers for a single place and shares the smoothing curve
 * with Paint, so both draw the same twilight.
 */
#include "orbit/DayNightMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "engine/asset/Texture2D.h"
#include "orbit/SunPosition.h"

namespace vantaro {

namespace {

constexpr double kDayNightDeg = std::numbers::pi / 180.0;
// Sine of the Sun's altitude at the edges of the twilight band (civil twilight: 6 degrees).
const double kTwilight = std::sin(6.0 * kDayNightDeg);
// The night side keeps a faint copy of the day picture, so the continents stay readable
// between the lights.
constexpr double kNightGlow = 0.16;

// Smoothstep across the band from -kTwilight to +kTwilight. With the Sun on the horizon the sine
// is 0, t is 0.5 and the result 0.25 * 2 = 0.5. The clamp holds everything outside the band at
// exactly 0 or 1.
double DaylightFromSine(double sinAltitude) {
  const double t = std::clamp((sinAltitude + kTwilight) / (2.0 * kTwilight), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

}  // namespace

double DayNightMap::Daylight(double lonDeg, double latDeg, double sunLonDeg, double sunLatDeg) {
  const double phi = latDeg * kDayNightDeg, delta = sunLatDeg * kDayNightDeg;
  const double sinAltitude = std::sin(phi) * std::sin(delta) +
                             std::cos(phi) * std::cos(delta) * std::cos((lonDeg - sunLonDeg) * kDayNightDeg);
  return DaylightFromSine(sinAltitude);
}

void DayNightMap::Paint(const engine::Texture2D& day, const engine::Texture2D& night, engine::Texture2D& target,
                        double timeSp) {
  if (!std::isfinite(timeSp)) throw std::invalid_argument("DayNightMap.Paint: the time is not a number");
  const int w = day.width(), h = day.height();
  if (night.width() != w || night.height() != h || target.width() != w || target.height() != h) {
    throw std::invalid_argument("DayNightMap.Paint: the day, night and target pictures must be of one size");
  }
  if (!day.isReadable() || !night.isReadable() || !target.isReadable()) {
    throw std::invalid_argument("DayNightMap.Paint: the pictures must be readable");
  }
  double sunLon = 0, sunLat = 0;
  SunPosition::SubSolarPoint(timeSp, sunLon, sunLat);
  const double sinDelta = std::sin(sunLat * kDayNightDeg), cosDelta = std::cos(sunLat * kDayNightDeg);
  // cos(lon - sunLon) per column; the row factors per row: one multiply-add per pixel.
  std::vector<double> cosHour(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) {
    // The + 0.5 takes the pixel's centre: with w = 360, column 0 stands for longitude -179.5 and
    // column 359 for 179.5. Rows do the same with latitude.
    const double lon = -180.0 + 360.0 * (x + 0.5) / w;
    cosHour[static_cast<size_t>(x)] = std::cos((lon - sunLon) * kDayNightDeg);
  }
  const std::vector<engine::Color32> dayPixels = day.GetPixels32(), nightPixels = night.GetPixels32();
  std::vector<engine::Color32> out(dayPixels.size());
  for (int y = 0; y < h; ++y) {
    const double phi = (-90.0 + 180.0 * (y + 0.5) / h) * kDayNightDeg;
    const double a = std::sin(phi) * sinDelta, b = std::cos(phi) * cosDelta;
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      const double lit = DaylightFromSine(a + b * cosHour[static_cast<size_t>(x)]);
      const engine::Color32& d = dayPixels[i];
      const engine::Color32& n = nightPixels[i];
      const auto mix = [&](uint8_t dc, uint8_t nc) {
        // With dc = 100 and nc = 50, dark is 66, and lit = 0.5 gives 83. The cap keeps light plus
        // glow within a byte; the blend lies between dark and dc, so the cast cannot wrap.
        const double dark = std::min(255.0, nc + kNightGlow * dc);
        return static_cast<uint8_t>(std::lround(dark + (dc - dark) * lit));
      };
      out[i] = engine::Color32(mix(d.r, n.r), mix(d.g, n.g), mix(d.b, n.b), 255);
    }
  }
  target.SetPixels32(out);
  target.Apply(true);
}

}  // namespace vantaro
