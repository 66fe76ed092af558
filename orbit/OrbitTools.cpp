/*
 * Converts between positions, longitude and latitude, map points and text, and samples orbits
 * through SatOrbitLibrary. Longitude comes from atan2 of the two horizontal components and
 * latitude from atan2 of y against the horizontal length, computed in double and narrowed to float
 * at the end. Both sampling methods size a buffer of SAT_POS first, let the library fill it, and
 * keep only longitude and latitude.
 */
#include "orbit/OrbitTools.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "orbit/EarthRotation.h"
#include "orbit/SatOrbitLibrary.h"

namespace vantaro {

namespace {

constexpr double kRad2Deg = 180.0 / std::numbers::pi;
constexpr double kDeg2Rad = std::numbers::pi / 180.0;

// Longitude in (-180, 180]: the -180 that atan2 gives for a negative zero becomes 180.
double HalfOpen(double lon) { return lon <= -180.0 ? lon + 360.0 : lon; }

std::vector<engine::Vector2> ReadRecords(const std::vector<SAT_POS>& records) {
  std::vector<engine::Vector2> list;
  list.reserve(records.size());
  for (const SAT_POS& p : records) list.emplace_back(static_cast<float>(p.longitude), static_cast<float>(p.latitude));
  return list;
}

}  // namespace

engine::Vector2 OrbitTools::GetLonLat(engine::Vector3 pos, const engine::DateTime& dt) {
  const double x = pos.x, y = pos.y, z = pos.z;
  const double len = std::sqrt(x * x + y * y + z * z);
  // The Earth's centre has no direction; answering (0, 0) avoids the division by zero below.
  if (len == 0.0) return {0.0f, 0.0f};
  const double nx = x / len, ny = y / len, nz = z / len;
  const double theta = EarthRotation::AngleDegrees(dt) * kDeg2Rad;
  // Prime meridian m = (-sin t, 0, cos t) and longitude +90 e = (-cos t, 0, -sin t).
  const double dm = -nx * std::sin(theta) + nz * std::cos(theta);
  // With theta = 0 the position (-1, 0, 0) gives dm = 0 and de = 1, so longitude 90, in line with
  // east lying toward -x.
  const double de = -nx * std::cos(theta) - nz * std::sin(theta);
  const double lon = HalfOpen(std::atan2(de, dm) * kRad2Deg);
  const double lat = std::atan2(ny, std::sqrt(nx * nx + nz * nz)) * kRad2Deg;
  return {static_cast<float>(lon), static_cast<float>(lat)};
}

// Equals GetLonLat for an Earth angle of 0. The minus sign makes -x east; at x = 0, z = -1 it
// turns 180 into -180, which HalfOpen brings back to 180. No length is divided by, so the origin
// needs no check.
engine::Vector2 OrbitTools::GetLonLatByPosition(engine::Vector3 pos) {
  const double x = pos.x, y = pos.y, z = pos.z;
  const double lon = HalfOpen(-std::atan2(x, z) * kRad2Deg);
  const double lat = std::atan2(y, std::sqrt(x * x + z * z)) * kRad2Deg;
  return {static_cast<float>(lon), static_cast<float>(lat)};
}

// Inverse of GetLonLatByPosition up to rounding: (90, 0) gives (-1, 0, 0).
engine::Vector3 OrbitTools::GetLocalDirByLonLat(engine::Vector2 lonLat) {
  const double lon = lonLat.x * kDeg2Rad, lat = lonLat.y * kDeg2Rad;
  return {static_cast<float>(-std::cos(lat) * std::sin(lon)), static_cast<float>(std::sin(lat)),
          static_cast<float>(std::cos(lat) * std::cos(lon))};
}

// On a 1000 by 500 map, (90, 45) lands at (250, 125) from the centre.
engine::Vector2 OrbitTools::GetPosFromLatAndLong(engine::Vector2 lonlat, float mapWidth, float mapHeight) {
  return {lonlat.x * (mapWidth / 2.0f) / 180.0f, lonlat.y * (mapHeight / 2.0f) / 90.0f};
}

std::string OrbitTools::ConvertDigitalToDegrees(double digitalDegree, bool isLon) {
  if (!std::isfinite(digitalDegree)) throw std::invalid_argument("ConvertDigitalToDegrees: the value is not a number");
  // The sign is carried by the prefix alone, so the digits come from the absolute value: 120.5
  // splits into 120, 30 and 0. Each part is cut, not rounded, so 59.9 seconds show as 59 and never
  // as 60.
  const double a = std::fabs(digitalDegree);
  const double d = std::trunc(a);
  const double m = (a - d) * 60.0;
  const double minutes = std::trunc(m);
  const double seconds = std::trunc((m - minutes) * 60.0);
  const bool positive = digitalDegree > 0;
  const char* prefix = isLon ? (positive ? "东经" : "西经") : (positive ? "北纬" : "南纬");
  char body[96];
  std::snprintf(body, sizeof body, "%.0f°%.0f′%.0f″", d, minutes, seconds);
  return prefix + std::string(body);
}

int64_t OrbitTools::maxTrackPoints = 1'000'000;

std::vector<engine::Vector2> OrbitTools::GetTrackPosList(engine::Vector2 start_lonlat, int32_t start_time,
                                                         int32_t timecount, int32_t step) {
  // A step of zero would divide by zero, a negative one would count backwards.
  if (step <= 0) return {};
  // The division drops a remainder: timecount 100 with step 30 gives 3 points. The library call
  // below receives no buffer length, only timecount and step, so the buffer's size must stay in
  // line with this count.
  const int32_t count = timecount / step;
  if (count <= 0) return {};
  if (count > maxTrackPoints)
    throw std::length_error("GetTrackPosList: " + std::to_string(count) + " points (timecount " +
                            std::to_string(timecount) + " / step " + std::to_string(step) +
                            ") are more than the limit of " + std::to_string(maxTrackPoints) +
                            " (OrbitTools::maxTrackPoints)");
  std::vector<SAT_POS> buffer(static_cast<size_t>(count), SAT_POS{0, 0, 0});
  SatOrbitLibrary::GetPosByTime(buffer.data(), start_time, start_lonlat.x, start_lonlat.y, timecount, step);
  return ReadRecords(buffer);
}

std::optional<std::vector<engine::Vector2>> OrbitTools::GetChangeTrackPosList(engine::Vector2 start_lonlat,
                                                                              engine::Vector2 target_lonlat,
                                                                              int32_t time_max, int32_t step) {
  // Starts at zero, so a record left unwritten reads as unreachable.
  TraceInfo info{0, 0, 0, 0};
  // Must run before ChangeTrack, which receives only a buffer and a count and so depends on this
  // test for the path itself. Note that step comes before time_max here, the reverse of this
  // method's own parameters.
  SatOrbitLibrary::TestChangeTrack(&info, start_lonlat.x, start_lonlat.y, target_lonlat.x, target_lonlat.y, step,
                                   time_max);
  if (info.n <= 0) return std::nullopt;
  std::vector<SAT_POS> buffer(static_cast<size_t>(info.n), SAT_POS{0, 0, 0});
  SatOrbitLibrary::ChangeTrack(buffer.data(), info.n);
  return ReadRecords(buffer);
}

}  // namespace vantaro
