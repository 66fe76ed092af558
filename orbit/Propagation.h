#pragma once
// The propagator as the satellite screens use it: element sets from the three lines they keep
// (name first), instants as engine date-times taken as UTC, positions in km and km/s in the
// propagator's Earth-centred inertial frame (Z toward the north pole).
#include <string>

#include "engine/time/DateTime.h"
#include "sgp4/Satellite.h"

namespace vantaro {

// `tleLine1` is the name line, `tleLine2` and `tleLine3` the two element lines. Checksum warnings
// go to the engine log; an unreadable line throws sgp4::TleError.
sgp4::Elements ParseElementSet(const std::string& tleLine1, const std::string& tleLine2, const std::string& tleLine3);

sgp4::JulianDate ToJulianDate(const engine::DateTime& utc);

// The state at an instant; sgp4::PropagationError when the orbit cannot be computed there.
sgp4::StateVector PositionAt(const sgp4::Satellite& satellite, const engine::DateTime& utc);

}  // namespace vantaro
