#include "app/SampleSatellites.h"

#include <cmath>
#include <numbers>

#include "engine/time/DateTime.h"
#include "sgp4/Time.h"
#include "sgp4/Tle.h"

namespace vantaro::app {

namespace {

struct SampleOrbit {
  const char* name;
  long satnum;
  double inclination, raan, eccentricity, argPerigee, meanAnomaly, meanMotion, ndot, bstar;
};

// Mean elements in the units of the element lines. Catalogue numbers 90001-90005 lie where no
// catalogued object is numbered in this demo's sets.
constexpr SampleOrbit kSampleOrbits[] = {
    {"SAMPLE STATION (LOW ORBIT)", 90001, 51.64, 120.0, 0.0005, 90.0, 0.0, 15.5, 0.00001, 0.00002},
    {"SAMPLE POLAR (SUN-SYNCHRONOUS)", 90002, 98.2, 150.0, 0.0012, 80.0, 280.0, 14.57, 0.000001, 0.000005},
    {"SAMPLE NAVIGATION (MEDIUM ORBIT)", 90003, 55.0, 200.0, 0.005, 30.0, 120.0, 2.00565, 0, 0},
    // Its mean anomaly is set at each epoch so that it stays over this longitude.
    {"SAMPLE GEOSTATIONARY (105 E)", 90004, 0.05, 0.0, 0.0002, 0.0, 0.0, 1.00273791, 0, 0},
    {"SAMPLE HIGHLY ELLIPTICAL (12 H)", 90005, 63.4, 300.0, 0.72, 270.0, 10.0, 2.006, 0, 0},
};
constexpr double kGeostationaryLongitude = 105.0;

}  // namespace

std::string SampleElementSets(int64_t unixNow) {
  // Epoch: 00:00 UTC of the day of the request.
  const int64_t day = unixNow >= 0 ? unixNow / 86400 : -((-unixNow + 86399) / 86400);
  const engine::DateTime midnight = engine::DateTime::FromUnixSeconds(day * 86400);
  const double gmstDeg = sgp4::Gstime(sgp4::FromUnixSeconds(static_cast<double>(day * 86400)).day) * 180.0 / std::numbers::pi;

  std::string out = "# Sample orbits made from fixed mean elements, not real satellites.\n";
  out += "# server time: " + std::to_string(unixNow) + "\n";
  for (const SampleOrbit& o : kSampleOrbits) {
    sgp4::Elements e;
    e.satnum = o.satnum;
    e.epochYear = midnight.Year();
    e.epochdays = midnight.DayOfYear();
    e.inclination = o.inclination;
    e.raan = o.raan;
    e.eccentricity = o.eccentricity;
    e.argPerigee = o.argPerigee;
    e.meanAnomaly = o.meanAnomaly;
    if (o.satnum == 90004) {
      // Mean longitude = node + perigee + anomaly = sidereal time + the longitude overhead.
      e.meanAnomaly = std::fmod(gmstDeg + kGeostationaryLongitude - o.raan - o.argPerigee + 720.0, 360.0);
    }
    e.meanMotion = o.meanMotion;
    e.ndot = o.ndot;
    e.bstar = o.bstar;
    e.elnum = 999;
    e.revnum = 1;
    std::string line1, line2;
    sgp4::FormatTle(e, line1, line2);
    out += std::string(o.name) + "\n" + line1 + "\n" + line2 + "\n";
  }
  return out;
}

}  // namespace vantaro::app
