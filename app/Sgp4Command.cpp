// `vantaro sgp4 FILE`: propagates the element sets of a verification file and prints, per set, a
// header "<satellite number> xx" and one line per time: minutes since the epoch, position (km) and
// velocity (km/s) in the true-equator mean-equinox frame. Propagation errors are printed as
// comment lines ("# *** error: ...") where the set stops.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "sgp4/Satellite.h"

namespace vantaro::app {

namespace {

bool ReadTimes(const std::string& line2, double& start, double& stop, double& step) {
  if (line2.size() <= 69) return false;
  std::istringstream in(line2.substr(69));
  if (!(in >> start >> stop >> step)) return false;
  std::string rest;
  if (in >> rest) return false;
  return std::isfinite(start) && std::isfinite(stop) && std::isfinite(step);
}

bool PrintState(const sgp4::Satellite& sat, double t) {
  sgp4::StateVector s;
  const sgp4::Error error = sat.Propagate(t, s);
  if (error != sgp4::Error::None) {
    std::printf("# *** error: t:= %f *** code = %3d (%s)\n", t, static_cast<int>(error), sgp4::ErrorText(error));
    return false;
  }
  std::printf(" %16.8f %16.8f %16.8f %16.8f %12.9f %12.9f %12.9f\n", t, s.position.x, s.position.y, s.position.z,
              s.velocity.x, s.velocity.y, s.velocity.z);
  return true;
}

}  // namespace

int Sgp4(const std::string& path, const std::string& opsmode) {
  sgp4::OpsMode mode = sgp4::OpsMode::Improved;
  if (opsmode == "afspc" || opsmode == "a") {
    mode = sgp4::OpsMode::Afspc;
  } else if (opsmode != "improved" && opsmode != "i") {
    std::fprintf(stderr, "vantaro sgp4: unknown operation mode '%s' (afspc or improved)\n", opsmode.c_str());
    return 2;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    std::fprintf(stderr, "vantaro sgp4: '%s' is a folder, not a file of element sets\n", path.c_str());
    return 1;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vantaro sgp4: cannot open '%s'\n", path.c_str());
    return 1;
  }

  bool failed = false;
  std::string line, line1;
  int number = 0, number1 = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.compare(0, 2, "1 ") == 0) {
      if (!line1.empty()) {
        std::fprintf(stderr, "vantaro sgp4: %s:%d: element line 1 without its line 2\n", path.c_str(), number1);
        failed = true;
      }
      line1 = line;
      number1 = number;
      continue;
    }
    if (line.compare(0, 2, "2 ") != 0) continue;  // a name line
    if (line1.empty()) {
      std::fprintf(stderr, "vantaro sgp4: %s:%d: element line 2 without its line 1\n", path.c_str(), number);
      failed = true;
      continue;
    }
    const std::string first = line1;
    line1.clear();
    double start = 0, stop = 0, step = 0;
    if (!ReadTimes(line, start, stop, step)) {
      std::fprintf(stderr, "vantaro sgp4: %s:%d: start, stop and step minutes expected after column 69\n",
                   path.c_str(), number);
      failed = true;
      continue;
    }
    // A step that vanishes next to the times would never reach the stop time.
    if (step <= 0.0 || stop < start || start - step == start || stop + step == stop) {
      std::fprintf(stderr, "vantaro sgp4: %s:%d: step must be positive, large enough to move the times, and stop not before start\n", path.c_str(),
                   number);
      failed = true;
      continue;
    }
    sgp4::Elements elements;
    try {
      elements = sgp4::ParseTle(first, line);
    } catch (const sgp4::TleError& error) {
      std::fprintf(stderr, "vantaro sgp4: %s:%d: %s\n", path.c_str(), error.line() == 1 ? number1 : number,
                   error.what());
      failed = true;
      continue;
    }
    const sgp4::Satellite sat(elements, mode);
    std::printf("%ld xx\n", elements.satnum);
    if (!PrintState(sat, 0.0)) continue;
    // The times run from start to stop by step; stop itself is always the last one.
    double t = start;
    if (std::fabs(t) > 1.0e-8) t -= step;
    while (t < stop) {
      t += step;
      if (t > stop) t = stop;
      if (!PrintState(sat, t)) break;
    }
  }
  if (!line1.empty()) {
    std::fprintf(stderr, "vantaro sgp4: %s:%d: element line 1 without its line 2\n", path.c_str(), number1);
    failed = true;
  }
  std::fflush(stdout);
  return failed ? 1 : 0;
}

}  // namespace vantaro::app
