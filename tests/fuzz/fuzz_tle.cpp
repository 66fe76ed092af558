// Element sets from arbitrary text: the two-line parser (every field, checksums, exponents, alpha-5
// numbers), the model's set-up at the epoch (near-Earth and deep space) and propagation at fuzzed
// times. Input: a byte n (times to try, 0..7), n raw doubles (minutes since the epoch: NaN,
// infinities and huge values included), then the text: two element lines, or a name line first.
// Nothing may crash, hang or read out of bounds; a result is an error code or finite numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "sgp4/Satellite.h"
#include "sgp4/Tle.h"

namespace {

bool Finite(const sgp4::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Propagate(const sgp4::Satellite& satellite, double minutes) {
  sgp4::StateVector state;
  if (satellite.Propagate(minutes, state) == sgp4::Error::None) {
    if (!Finite(state.position) || !Finite(state.velocity)) std::abort();  // success must be a number
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    sgp4::SetWarningHandler([](const std::string&) {});
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const size_t count = data[0] % 8;
  ++data;
  --size;
  std::vector<double> times = {0.0, 1440.0, -1440.0, 525600.0};
  for (size_t i = 0; i < count && size >= sizeof(double); ++i) {
    double t;
    std::memcpy(&t, data, sizeof t);
    times.push_back(t);
    data += sizeof t;
    size -= sizeof t;
  }

  std::vector<std::string_view> lines;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty() && lines.size() < 3) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  if (lines.size() < 2) return 0;
  for (std::string_view line : lines) (void)sgp4::Checksum(line);

  sgp4::Elements elements;
  try {
    elements = lines.size() == 3 ? sgp4::ParseTle(lines[0], lines[1], lines[2]) : sgp4::ParseTle(lines[0], lines[1]);
  } catch (const std::exception&) {
    return 0;  // a field that cannot be read is a clean error
  }
  for (sgp4::OpsMode mode : {sgp4::OpsMode::Improved, sgp4::OpsMode::Afspc}) {
    try {
      const sgp4::Satellite satellite(elements, mode);
      if (satellite.initError() != sgp4::Error::None) continue;
      for (double t : times) Propagate(satellite, t);
      // Whole-day steps walk the deep-space resonance integrator forward and back.
      for (double t = -4320.0; t <= 4320.0; t += 1440.0) Propagate(satellite, t);
    } catch (const std::exception&) {
      // The constructor may refuse elements it cannot model.
    }
  }
  return 0;
}
