#pragma once
// SatelliteSet: many satellites propagated together, for scripts that show a constellation or
// sample a track: every satellite at one instant, or one satellite at many instants, in one call
// (sgp4::SatelliteBatch underneath). The numbers agree with one-by-one propagation (StateAt)
// within 1e-9 km and 1e-12 km/s; a propagation that fails for one satellite or instant reports
// the same error text as StateAt would raise for it, and the others are still computed.
//
// States are (x, y, z) km and (vx, vy, vz) km/s in the propagator's Earth-centred inertial frame
// (Z toward the north pole), instants engine date-times taken as UTC, as PositionAt.
#include <map>
#include <string>
#include <vector>

#include "engine/time/DateTime.h"
#include "sgp4/Satellite.h"
#include "sgp4/SatelliteBatch.h"

namespace vantaro {

class SatelliteSet {
 public:
  // Each element set as the three lines the satellite screens keep: name line, first and second
  // element line. An unreadable set throws std::invalid_argument with the reader's text after its
  // place in the list.
  explicit SatelliteSet(const std::vector<std::vector<std::string>>& elementSets);

  int Count() const { return static_cast<int>(satellites_.size()); }

  // Six numbers per result, back to back: x, y, z, vx, vy, vz. Where a propagation fails its six
  // numbers are NaN and `errors` maps its place (from 1, as scripts count) to the error text.
  struct States {
    std::vector<double> values;
    std::map<int, std::string> errors;
  };
  // Every satellite at `utc`.
  States StatesAt(const engine::DateTime& utc) const;
  // Satellite `index` (from 1) at `count` instants from `start`, `stepSeconds` apart.
  States StatesFrom(int index, const engine::DateTime& start, double stepSeconds, int count) const;
  // Satellite `index` (from 1) at `utc`, one by one; throws sgp4::PropagationError.
  sgp4::StateVector StateAt(int index, const engine::DateTime& utc) const;

 private:
  const sgp4::Satellite& At(int index) const;

  std::vector<sgp4::Satellite> satellites_;
  sgp4::SatelliteBatch batch_;
};

}  // namespace vantaro
