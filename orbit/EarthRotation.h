#pragma once
// How far the Earth model has turned about +y at an instant, shared by every conversion and
// component that turns the Earth so that they all agree.
//
// By default the Earth turns by 360 deg * (seconds of the clock time of day) / 86164, which keeps
// the app's familiar picture. With sidereal rotation on, the angle follows Greenwich mean sidereal
// time of the date-time taken as UTC, so the Greenwich meridian points at the right ascension GMST
// of the inertial frame and sub-satellite points match a real tracker.
#include "engine/time/DateTime.h"

namespace vantaro {

class EarthRotation {
 public:
  static bool UseSiderealTime();
  static void SetUseSiderealTime(bool on);

  // The Earth's y angle in degrees at `dt`: the prime meridian points along (-sin a, 0, cos a)
  // of the scene. Not reduced to a range.
  static double AngleDegrees(const engine::DateTime& dt);
};

}  // namespace vantaro
