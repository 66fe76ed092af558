#include "orbit/SunPosition.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "sgp4/Time.h"

namespace vantaro {

void SunPosition::SubSolarPoint(double timeSp, double& lonDeg, double& latDeg) {
  if (!std::isfinite(timeSp)) throw std::invalid_argument("SunPosition.SubSolarPoint: the time is not a number");
  // The low-precision formulae for the Sun of the Astronomical Almanac (section C, "Low precision
  // formulas for the Sun"): about 0.01 degree from 1950 to 2050.
  constexpr double deg = std::numbers::pi / 180.0;
  const sgp4::JulianDate date = sgp4::FromUnixSeconds(timeSp);
  const double jd = date.day + date.fraction;
  const double n = jd - 2451545.0;
  const double meanLongitude = 280.460 + 0.9856474 * n;
  const double g = (357.528 + 0.9856003 * n) * deg;  // mean anomaly
  const double lambda = (meanLongitude + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * deg;
  const double epsilon = (23.439 - 0.0000004 * n) * deg;  // obliquity of the ecliptic
  const double rightAscension = std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda));
  latDeg = std::asin(std::sin(epsilon) * std::sin(lambda)) / deg;
  // Overhead where the Greenwich hour angle is turned back: longitude = RA - GMST.
  const double lon = std::remainder((rightAscension - sgp4::Gstime(jd)) / deg, 360.0);
  lonDeg = lon == -180.0 ? 180.0 : lon;
}

engine::Vector2 SunPosition::SubSolarPoint(double timeSp) {
  double lon = 0, lat = 0;
  SubSolarPoint(timeSp, lon, lat);
  return {static_cast<float>(lon), static_cast<float>(lat)};
}

}  // namespace vantaro
