#pragma once
// Passes of a satellite over a place on the ground: when it rises above a minimum elevation, when
// it is highest and when it sets again, with the directions it rises and sets in.
#include <string>
#include <vector>

namespace vantaro {

struct SatellitePass {
  double rise = 0;         // Unix seconds
  double set = 0;          // Unix seconds
  double culmination = 0;  // Unix seconds of the highest point
  double maxElevation = 0; // degrees above the horizon
  double riseAzimuth = 0;  // degrees from north through east, 0 <= a < 360
  double setAzimuth = 0;
};

class PassPredictor {
 public:
  // The longest window searched in one call (31 days): the search costs one propagation per
  // step, and a deep-space orbit's propagation grows with the distance from its epoch.
  static constexpr double kMaxSpanSeconds = 31.0 * 86400.0;

  // The passes of the element set (`line1`, `line2`) over the place at `lon`, `lat` (degrees,
  // geodetic on the WGS-84 ellipsoid) and `heightKm` above it, between `startSp` and
  // `startSp` + `spanSeconds` (Unix seconds, UTC), in time order. A pass counts while the
  // elevation is at least `minElevationDeg`. A pass under way at the start has `rise` = `startSp`
  // and one still under way at the end has `set` at the end, their azimuths taken there; a
  // satellite that stays up the whole window (a geostationary one in view) gives one such pass.
  // Crossing and highest-point times are refined to the second and given in whole seconds (the
  // window's own ends excepted). Throws std::invalid_argument for unreadable lines or
  // arguments out of range, std::runtime_error when the orbit cannot be computed in the window.
  static std::vector<SatellitePass> Predict(const std::string& line1, const std::string& line2, double lon, double lat,
                                            double heightKm, double startSp, double spanSeconds,
                                            double minElevationDeg);
};

}  // namespace vantaro
