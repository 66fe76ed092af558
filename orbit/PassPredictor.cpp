#include "orbit/PassPredictor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/time/DateTime.h"
#include "orbit/Propagation.h"
#include "sgp4/Satellite.h"
#include "sgp4/Time.h"

namespace vantaro {

namespace {

constexpr double kPassDeg = std::numbers::pi / 180.0;
// Sampling step of the search. Shorter than any rise or set of a low orbit, and a pass that
// peaks between two samples without a sample above the minimum is still found (see below).
constexpr double kPassStepSeconds = 20.0;

struct PassSite {
  double x, y, z;  // Earth-fixed, km
  double sinLat, cosLat, sinLon, cosLon;
};

PassSite MakePassSite(double lonDeg, double latDeg, double heightKm) {
  // WGS-84 ellipsoid.
  constexpr double a = 6378.137, f = 1.0 / 298.257223563, e2 = f * (2.0 - f);
  PassSite s{};
  s.sinLat = std::sin(latDeg * kPassDeg);
  s.cosLat = std::cos(latDeg * kPassDeg);
  s.sinLon = std::sin(lonDeg * kPassDeg);
  s.cosLon = std::cos(lonDeg * kPassDeg);
  const double n = a / std::sqrt(1.0 - e2 * s.sinLat * s.sinLat);
  s.x = (n + heightKm) * s.cosLat * s.cosLon;
  s.y = (n + heightKm) * s.cosLat * s.sinLon;
  s.z = (n * (1.0 - e2) + heightKm) * s.sinLat;
  return s;
}

class PassSky {
 public:
  PassSky(const sgp4::Satellite& sat, const PassSite& site, double minElevation)
      : sat_(sat), site_(site), min_(minElevation) {}

  // Elevation and azimuth (degrees) at a Unix time.
  void Look(double sp, double& elevation, double& azimuth) const {
    const sgp4::JulianDate jd = sgp4::FromUnixSeconds(sp);
    sgp4::StateVector state;
    const sgp4::Error error = sat_.Propagate(sat_.MinutesSinceEpoch(jd), state);
    if (error != sgp4::Error::None) {
      std::string when = std::to_string(static_cast<long long>(std::floor(sp))) + " (Unix seconds)";
      try {
        when = engine::DateTime::FromUnixSeconds(static_cast<int64_t>(std::floor(sp))).ToString("yyyy-MM-dd HH:mm:ss") +
               " UTC";
      } catch (const std::exception&) {
        // Beyond the calendar: the plain number says it.
      }
      throw std::runtime_error("PassPredictor.Predict: the orbit cannot be computed at " + when + ": " +
                               sgp4::ErrorText(error));
    }
    // TEME to Earth-fixed by the Greenwich mean sidereal time.
    const double g = sgp4::Gstime(jd.day + jd.fraction);
    const double cg = std::cos(g), sg = std::sin(g);
    const sgp4::Vec3& r = state.position;
    const double dx = cg * r.x + sg * r.y - site_.x;
    const double dy = -sg * r.x + cg * r.y - site_.y;
    const double dz = r.z - site_.z;
    // Local east, north, up.
    const double e = -site_.sinLon * dx + site_.cosLon * dy;
    const double n = -site_.sinLat * site_.cosLon * dx - site_.sinLat * site_.sinLon * dy + site_.cosLat * dz;
    const double u = site_.cosLat * site_.cosLon * dx + site_.cosLat * site_.sinLon * dy + site_.sinLat * dz;
    elevation = std::atan2(u, std::hypot(e, n)) / kPassDeg;
    azimuth = std::atan2(e, n) / kPassDeg;
    if (azimuth < 0) azimuth += 360.0;
    if (azimuth >= 360.0) azimuth -= 360.0;
  }

  // Elevation above the minimum.
  double Above(double sp) const {
    double el = 0, az = 0;
    Look(sp, el, az);
    return el - min_;
  }
  double Azimuth(double sp) const {
    double el = 0, az = 0;
    Look(sp, el, az);
    return az;
  }

  // The instant in [a, b] where Above changes sign, given Above(a) and Above(b) of opposite signs.
  double Crossing(double a, double b, bool rising) const {
    while (b - a > 0.05) {
      const double m = 0.5 * (a + b);
      if ((Above(m) >= 0) == rising) {
        b = m;
      } else {
        a = m;
      }
    }
    return 0.5 * (a + b);
  }

  // The instant of greatest elevation in [a, b] (one maximum there), by golden-section search. Fine
  // steps: near the zenith the elevation peaks sharply, half a degree a second for a low orbit.
  double Highest(double a, double b) const {
    constexpr double r = 0.6180339887498949;
    double c = b - r * (b - a), d = a + r * (b - a);
    double fc = Above(c), fd = Above(d);
    while (b - a > 0.01) {
      if (fc >= fd) {
        b = d;
        d = c;
        fd = fc;
        c = b - r * (b - a);
        fc = Above(c);
      } else {
        a = c;
        c = d;
        fc = fd;
        d = a + r * (b - a);
        fd = Above(d);
      }
    }
    return 0.5 * (a + b);
  }

 private:
  const sgp4::Satellite& sat_;
  PassSite site_;
  double min_;
};

[[noreturn]] void PassArgumentError(const std::string& text) {
  throw std::invalid_argument("PassPredictor.Predict: " + text);
}

}  // namespace

std::vector<SatellitePass> PassPredictor::Predict(const std::string& line1, const std::string& line2, double lon,
                                                  double lat, double heightKm, double startSp, double spanSeconds,
                                                  double minElevationDeg) {
  if (!std::isfinite(lon)) PassArgumentError("the longitude is not a number");
  if (!(lat >= -90.0 && lat <= 90.0)) PassArgumentError("the latitude must lie between -90 and 90 degrees");
  if (!(heightKm >= -1.0 && heightKm <= 100.0)) PassArgumentError("the height must lie between -1 and 100 km");
  if (!std::isfinite(startSp)) PassArgumentError("the start time is not a number");
  if (!(spanSeconds >= 0)) PassArgumentError("the span must not be negative");
  if (!(spanSeconds <= kMaxSpanSeconds)) PassArgumentError("the span must not exceed 31 days (2678400 seconds)");
  if (!(minElevationDeg >= -90.0 && minElevationDeg <= 90.0)) {
    PassArgumentError("the minimum elevation must lie between -90 and 90 degrees");
  }
  sgp4::Elements elements;
  try {
    elements = ParseElementSet("", line1, line2);
  } catch (const std::exception& e) {
    PassArgumentError(std::string("the element set cannot be read: ") + e.what());
  }
  const sgp4::Satellite sat(elements);
  if (sat.initError() != sgp4::Error::None) {
    PassArgumentError(std::string("the element set cannot be propagated: ") + sgp4::ErrorText(sat.initError()));
  }

  const PassSky sky(sat, MakePassSite(lon, lat, heightKm), minElevationDeg);
  const double end = startSp + spanSeconds;
  // Whole seconds for refined instants, kept inside the window.
  const auto second = [&](double t) { return std::clamp(std::round(t), startSp, end); };

  std::vector<double> times, above;
  const size_t steps = static_cast<size_t>(std::ceil(spanSeconds / kPassStepSeconds));
  times.reserve(steps + 1);
  above.reserve(steps + 1);
  for (size_t k = 0; k <= steps; ++k) {
    const double t = k == steps ? end : startSp + static_cast<double>(k) * kPassStepSeconds;
    times.push_back(t);
    above.push_back(sky.Above(t));
  }

  std::vector<SatellitePass> passes;
  const auto finish = [&](double rise, double set, size_t first, size_t last) {
    // The highest sample of the pass, then the highest point around it.
    size_t best = first;
    for (size_t k = first; k <= last; ++k) {
      if (above[k] > above[best]) best = k;
    }
    const double lo = std::max(rise, best > 0 ? times[best - 1] : startSp);
    const double hi = std::min(set, best + 1 < times.size() ? times[best + 1] : end);
    SatellitePass p;
    p.rise = rise;
    p.set = set;
    // The elevation is taken at the refined instant, not the whole second: near the zenith half
    // a second is a quarter of a degree.
    const double top = hi > lo ? sky.Highest(lo, hi) : lo;
    double culminationAbove = sky.Above(top);
    p.culmination = second(top);
    // The ends of the bracket count too: a pass cut by the window can be highest there. One look
    // at each end gives both its elevation and its direction.
    double ends[2][2];  // {elevation, azimuth} at rise and at set
    sky.Look(rise, ends[0][0], ends[0][1]);
    sky.Look(set, ends[1][0], ends[1][1]);
    for (int i = 0; i < 2; ++i) {
      const double a = ends[i][0] - minElevationDeg;
      if (a > culminationAbove) {
        culminationAbove = a;
        p.culmination = i == 0 ? rise : set;
      }
    }
    p.maxElevation = culminationAbove + minElevationDeg;
    p.riseAzimuth = ends[0][1];
    p.setAzimuth = ends[1][1];
    passes.push_back(p);
  };

  bool up = above[0] >= 0;
  double rise = startSp;
  size_t riseIndex = 0;
  for (size_t k = 1; k < times.size(); ++k) {
    const double a = times[k - 1], b = times[k];
    if (!up && above[k] >= 0) {
      up = true;
      rise = second(sky.Crossing(a, b, true));
      riseIndex = k;
    } else if (up && above[k] < 0) {
      up = false;
      finish(rise, second(sky.Crossing(a, b, false)), riseIndex, k - 1);
    } else if (!up && k >= 2 && above[k - 1] > above[k - 2] && above[k - 1] > above[k]) {
      // A short pass can rise and set between samples that all lie below the minimum: look at
      // every peak of the samples below it.
      const double top = sky.Highest(times[k - 2], b);
      if (sky.Above(top) >= 0) {
        const double r = sky.Crossing(times[k - 2], top, true), s = sky.Crossing(top, b, false);
        finish(second(r), second(s), k - 1, k - 1);
      }
    }
  }
  if (up) finish(rise, end, riseIndex, times.size() - 1);
  return passes;
}

}  // namespace vantaro
