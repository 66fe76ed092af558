#pragma once
// A world picture (equirectangular: longitude -180 to 180 left to right, latitude -90 at the
// bottom row) lit by the Sun at an instant: the day picture where the Sun is up, the night
// picture (city lights) where it is down, blended across the twilight band at the terminator.
// The globe's sphere and the flat map both show it, so they agree on where it is night.
namespace engine {
class Texture2D;
}

namespace vantaro {

class DayNightMap {
 public:
  // Paints `target` from `day` and `night` for the Sun at `timeSp` (Unix seconds, UTC) and
  // applies it. The three pictures must be readable and of one size, and the time a finite
  // number (std::invalid_argument otherwise; `target` is left as it was).
  static void Paint(const engine::Texture2D& day, const engine::Texture2D& night, engine::Texture2D& target,
                    double timeSp);

  // How much of the day picture shows at (lon, lat) for the sub-solar point (sunLon, sunLat):
  // 1 where the Sun is more than 6 degrees up, 0 where it is more than 6 degrees down.
  static double Daylight(double lonDeg, double latDeg, double sunLonDeg, double sunLatDeg);
};

}  // namespace vantaro
