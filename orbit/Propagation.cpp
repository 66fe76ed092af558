/*
 * Joins the engine's log and date-time types to the sgp4 propagator: it parses element lines,
 * converts instants and asks a parsed satellite for its state.
 */
#include "orbit/Propagation.h"

#include <mutex>

#include "engine/log/Log.h"

namespace vantaro {

sgp4::Elements ParseElementSet(const std::string& tleLine1, const std::string& tleLine2, const std::string& tleLine3) {
  static std::once_flag routed;
  std::call_once(routed, [] { sgp4::SetWarningHandler([](const std::string& m) { engine::Log::Warning(m); }); });
  return sgp4::ParseTle(tleLine1, tleLine2, tleLine3);
}

sgp4::JulianDate ToJulianDate(const engine::DateTime& utc) {
  constexpr int64_t ticksPerDay = 864'000'000'000;
  // Whole days and the day's fraction stay apart because one double near 2.45 million resolves
  // only about 40 microseconds. Noon on 2000-01-01 gives 2451544.5 and 0.5.
  const int64_t ticks = utc.Ticks();
  // 0001-01-01 00:00 of the proleptic Gregorian calendar is Julian date 1721425.5.
  return {1721425.5 + static_cast<double>(ticks / ticksPerDay), static_cast<double>(ticks % ticksPerDay) / ticksPerDay};
}

sgp4::StateVector PositionAt(const sgp4::Satellite& satellite, const engine::DateTime& utc) {
  return satellite.At(ToJulianDate(utc));
}

}  // namespace vantaro
