#include "orbit/EarthRotation.h"

#include <atomic>
#include <numbers>

#include "orbit/Propagation.h"
#include "sgp4/Time.h"

namespace vantaro {

namespace {

constexpr double kSiderealDay = 86164.0;
std::atomic<bool> useSidereal{false};

}  // namespace

bool EarthRotation::UseSiderealTime() { return useSidereal.load(std::memory_order_relaxed); }

void EarthRotation::SetUseSiderealTime(bool on) { useSidereal.store(on, std::memory_order_relaxed); }

double EarthRotation::AngleDegrees(const engine::DateTime& dt) {
  if (!UseSiderealTime()) {
    const int s = dt.Hour() * 3600 + dt.Minute() * 60 + dt.Second();
    return 360.0 * s / kSiderealDay;
  }
  const sgp4::JulianDate jd = ToJulianDate(dt);
  const double gmst = sgp4::Gstime(jd.day + jd.fraction) * 180.0 / std::numbers::pi;
  // Inertial X enters the scene as +x, which is the scene's longitude -90: the Greenwich meridian
  // sits at right ascension GMST, so the Earth has turned by GMST - 90.
  return gmst - 90.0;
}

}  // namespace vantaro
