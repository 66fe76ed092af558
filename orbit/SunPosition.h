#pragma once
// Where the Sun is overhead at an instant, for day and night on the globe and the map.
#include "engine/math/Vector2.h"

namespace vantaro {

class SunPosition {
 public:
  // The sub-solar point at `timeSp` (Unix seconds, UTC): (longitude, latitude) in degrees, the
  // longitude in -180 < lon <= 180. Good to about 0.01 degree between 1950 and 2050. A time that
  // is not a finite number throws std::invalid_argument.
  static engine::Vector2 SubSolarPoint(double timeSp);
  // The same in double precision.
  static void SubSolarPoint(double timeSp, double& lonDeg, double& latDeg);
};

}  // namespace vantaro
