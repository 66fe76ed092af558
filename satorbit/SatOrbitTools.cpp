#include "satorbit/SatOrbitTools.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kEarthRadiusKm = 6378.137;
constexpr double kMuKm3s2 = 398600.4418;
constexpr double kJ2 = 1.08262668e-3;
constexpr double kEarthRate = kTwoPi / 86164.0;  // rad/s, one turn per sidereal day
// A transfer path longer than this is treated as unreachable (its records would not fit in memory
// sensibly, and the count is a 32-bit number on the caller's side).
constexpr double kMaxPathRecords = 4.0 * 1024 * 1024;
constexpr int kMaxRevolutions = 2000;

struct Settings {
  double altitudeKm = 550.0;
  double inclinationDeg = 51.6;
  double maxPlaneChangeDeg = 30.0;
};

struct Vec {
  double x, y, z;
};
Vec operator*(double s, const Vec& v) { return {s * v.x, s * v.y, s * v.z}; }
Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Norm(const Vec& v) { return std::sqrt(Dot(v, v)); }

// Earth-fixed frame: x toward longitude 0, y toward 90 E, z north. At time 0 the inertial frame
// coincides with it; the Earth then turns eastward about z.
Vec Direction(double lonDeg, double latDeg) {
  const double lon = lonDeg * kDeg, lat = latDeg * kDeg;
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}
Vec TurnAboutZ(const Vec& v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}
double WrapLongitude(double deg) {
  double lon = std::fmod(deg, 360.0);
  if (lon <= -180.0) lon += 360.0;
  else if (lon > 180.0) lon -= 360.0;
  return lon;
}
SAT_POS GroundPoint(const Vec& inertial, double t, double height) {
  const Vec fixed = TurnAboutZ(inertial, -kEarthRate * t);
  SAT_POS p;
  p.longitude = WrapLongitude(std::atan2(fixed.y, fixed.x) / kDeg);
  p.latitude = std::atan2(fixed.z, std::hypot(fixed.x, fixed.y)) / kDeg;
  p.h = height;
  return p;
}

std::mutex gMutex;
Settings gSettings;
std::vector<SAT_POS> gPath;  // the path of the latest TestChangeTrack

// The configured inclination, raised (or for a retrograde orbit lowered) just enough that the
// orbit reaches `latDeg`: a start beyond the configured orbit's reach is then flown over at the
// orbit's tip instead of being moved to a latitude the orbit does reach.
double ReachingInclination(double inclinationDeg, double latDeg) {
  const double need = std::fabs(latDeg);
  if (inclinationDeg <= 90.0) return std::max(inclinationDeg, need);
  return std::min(inclinationDeg, 180.0 - need);
}

// The free circular orbit over a start point, northbound there at time 0 (at the orbit's tip when
// the start lies as far from the equator as the orbit goes).
struct FreeOrbit {
  double incl, sinI, cosI, u0, node0, uRate, nodeRate, height;

  FreeOrbit(const Settings& s, double lonDeg, double latDeg) {
    height = s.altitudeKm;
    latDeg = std::clamp(latDeg, -90.0, 90.0);
    incl = ReachingInclination(s.inclinationDeg, latDeg) * kDeg;
    sinI = std::sin(incl);
    cosI = std::cos(incl);
    const double a = kEarthRadiusKm + height;
    const double n = std::sqrt(kMuKm3s2 / (a * a * a));
    const double k = 0.75 * kJ2 * (kEarthRadiusKm / a) * (kEarthRadiusKm / a);
    uRate = n * (1.0 + k * (8.0 * cosI * cosI - 2.0));
    nodeRate = -2.0 * k * n * cosI - kEarthRate;  // J2 regression, seen from the turning Earth
    double sinU = sinI > 1e-12 ? std::sin(latDeg * kDeg) / sinI : 0.0;
    sinU = std::clamp(sinU, -1.0, 1.0);
    u0 = std::asin(sinU);
    node0 = lonDeg * kDeg - std::atan2(cosI * std::sin(u0), std::cos(u0));
  }

  SAT_POS At(double t) const {
    const double u = u0 + uRate * t;
    const double node = node0 + nodeRate * t;
    SAT_POS p;
    p.latitude = std::asin(std::clamp(sinI * std::sin(u), -1.0, 1.0)) / kDeg;
    p.longitude = WrapLongitude((node + std::atan2(cosI * std::sin(u), std::cos(u))) / kDeg);
    p.h = height;
    return p;
  }

  // The orbit normal in the inertial frame at time 0.
  Vec Normal() const {
    const double node = node0;
    return {sinI * std::sin(node), -sinI * std::cos(node), cosI};
  }
};

bool Usable(double v) { return std::isfinite(v); }

// First root of f, increasing on [lo, hi] with f(lo) <= 0 <= f(hi).
template <class F>
double Root(F f, double lo, double hi) {
  for (int i = 0; i < 80 && hi - lo > 1e-9; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (f(mid) < 0.0) lo = mid;
    else hi = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

extern "C" {

SAT_ORBIT_API void GetPosByTime(SAT_POS* trace_pos, double time_start, double lon, double lat, double time_count,
                                double step) {
  if (trace_pos == nullptr || !Usable(time_start) || !Usable(lon) || !Usable(lat) || !Usable(time_count) ||
      !Usable(step) || step <= 0.0 || time_count < step)
    return;
  Settings settings;
  {
    std::lock_guard lock(gMutex);
    settings = gSettings;
  }
  const FreeOrbit orbit(settings, lon, lat);
  // As many records as the caller's whole-number division gives, and not one more.
  const double count = std::floor(time_count / step);
  const auto n = static_cast<size_t>(std::min(count, 2147483647.0));
  for (size_t i = 0; i < n; ++i) trace_pos[i] = orbit.At(time_start + static_cast<double>(i) * step);
}

SAT_ORBIT_API void TestChangeTrack(TraceInfo* track_info, double cur_lon, double cur_lat, double target_lon,
                                   double target_lat, double step, double time_limit) {
  if (track_info == nullptr) return;
  *track_info = TraceInfo{0, 0.0, 0.0, 0};
  std::lock_guard lock(gMutex);
  gPath.clear();
  if (!Usable(cur_lon) || !Usable(cur_lat) || !Usable(target_lon) || !Usable(target_lat) || !Usable(step) ||
      !Usable(time_limit) || step <= 0.0 || time_limit < step)
    return;

  const Settings& s = gSettings;
  const FreeOrbit current(s, cur_lon, std::clamp(cur_lat, -90.0, 90.0));
  const Vec r0 = Direction(cur_lon, std::clamp(cur_lat, -90.0, 90.0));
  const Vec q = Direction(target_lon, std::clamp(target_lat, -90.0, 90.0));
  const Vec n0 = current.Normal();
  const double a = kEarthRadiusKm + s.altitudeKm;
  const double n = std::sqrt(kMuKm3s2 / (a * a * a));
  const double maxChange = s.maxPlaneChangeDeg * kDeg;

  auto targetAt = [&](double t) { return TurnAboutZ(q, kEarthRate * t); };
  auto angleTo = [&](double t) {
    const Vec p = targetAt(t);
    return std::atan2(Norm(Cross(r0, p)), Dot(r0, p));
  };

  double arrival = -1.0;
  Vec normal{0, 0, 0};
  if (angleTo(0.0) < 1e-9) {
    arrival = 0.0;  // already over the target
  } else {
    // The satellite meets the target where the angle it has flown equals the angle from the start
    // point to the (turning) target: the short way round (k turns plus alpha) or the long way (k + 1
    // turns minus alpha). Each meeting fixes the new orbit plane; the first one whose plane is within
    // the largest plane change wins.
    for (int k = 0; k < kMaxRevolutions && arrival < 0.0; ++k) {
      const double base = kTwoPi * k / n;
      if (base > time_limit) break;
      for (int way = 0; way < 2 && arrival < 0.0; ++way) {
        double t;
        if (way == 0)
          t = Root([&](double x) { return n * x - angleTo(x) - kTwoPi * k; }, base, (kTwoPi * k + kPi) / n);
        else
          t = Root([&](double x) { return n * x + angleTo(x) - kTwoPi * (k + 1); }, (kTwoPi * k + kPi) / n,
                   kTwoPi * (k + 1) / n);
        if (t > time_limit) break;
        const Vec c = Cross(r0, targetAt(t));
        const double len = Norm(c);
        if (len < 1e-9) continue;  // start and target opposite: no single plane
        const Vec plane = (way == 0 ? 1.0 : -1.0) / len * c;
        const double change = std::acos(std::clamp(Dot(plane, n0), -1.0, 1.0));
        if (change <= maxChange + 1e-12) {
          arrival = t;
          normal = plane;
        }
      }
    }
  }
  if (arrival < 0.0) return;

  const double samples = std::floor(arrival / step) + 2.0;
  if (samples > kMaxPathRecords) return;
  const Vec across = Cross(normal, r0);
  auto at = [&](double t) {
    if (arrival == 0.0) return GroundPoint(r0, 0.0, s.altitudeKm);
    return GroundPoint(std::cos(n * t) * r0 + std::sin(n * t) * across, t, s.altitudeKm);
  };
  for (double i = 0; i * step <= arrival; ++i) gPath.push_back(at(i * step));
  gPath.front() = SAT_POS{WrapLongitude(cur_lon), std::clamp(cur_lat, -90.0, 90.0), s.altitudeKm};
  if (arrival - (static_cast<double>(gPath.size()) - 1.0) * step > 1e-6) gPath.push_back(at(arrival));
  track_info->n = static_cast<int32_t>(gPath.size());
  track_info->n_cycle = n * arrival / kTwoPi;
  track_info->time = arrival;
  track_info->idx_new = track_info->n - 1;
}

SAT_ORBIT_API void ChangeTrack(SAT_POS* pos_trace, int32_t count) {
  if (pos_trace == nullptr || count <= 0) return;
  std::lock_guard lock(gMutex);
  const size_t n = std::min(static_cast<size_t>(count), gPath.size());
  std::copy_n(gPath.begin(), n, pos_trace);
}

SAT_ORBIT_API int32_t SatOrbitTools_Configure(double altitude_km, double inclination_deg,
                                              double max_plane_change_deg) {
  std::lock_guard lock(gMutex);
  int taken = 0;
  if (Usable(altitude_km) && altitude_km > 100.0 && altitude_km < 1.0e6) gSettings.altitudeKm = altitude_km, ++taken;
  if (Usable(inclination_deg) && inclination_deg >= 0.0 && inclination_deg <= 180.0)
    gSettings.inclinationDeg = inclination_deg, ++taken;
  if (Usable(max_plane_change_deg) && max_plane_change_deg >= 0.0 && max_plane_change_deg <= 180.0)
    gSettings.maxPlaneChangeDeg = max_plane_change_deg, ++taken;
  return taken == 3 ? 1 : 0;
}

}  // extern "C"
