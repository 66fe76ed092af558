/*
 * Parses a list of element sets once, then propagates them in batches. Each batch query builds
 * parallel arrays of minutes, states and errors, where one position means the same satellite or
 * instant throughout, and PutStates flattens them into the result. Indices from callers count from
 * 1 and pass through At, which checks them.
 */
#include "orbit/SatelliteSet.h"

#include <limits>
#include <stdexcept>

#include "orbit/Propagation.h"
#include "sgp4/Tle.h"

namespace vantaro {

namespace {

// Keeps the input order, so a satellite's index is its place in the list. The first bad set ends
// the whole construction.
std::vector<sgp4::Satellite> ParseSets(const std::vector<std::vector<std::string>>& elementSets) {
  std::vector<sgp4::Satellite> satellites;
  satellites.reserve(elementSets.size());
  for (size_t i = 0; i < elementSets.size(); ++i) {
    const std::vector<std::string>& lines = elementSets[i];
    const std::string where = "SatelliteSet: element set " + std::to_string(i + 1);
    if (lines.size() != 3) throw std::invalid_argument(where + " has " + std::to_string(lines.size()) + " lines, not 3");
    try {
      satellites.emplace_back(ParseElementSet(lines[0], lines[1], lines[2]));
    } catch (const sgp4::TleError& e) {
      throw std::invalid_argument(where + ": " + e.what());
    }
  }
  return satellites;
}

// Six numbers per state into `out` at `at`; NaN and the one-by-one error text where it failed.
void PutStates(const std::vector<sgp4::StateVector>& states, const std::vector<sgp4::Error>& errors,
               const std::vector<double>& minutes, SatelliteSet::States& out) {
  // Filled with NaN first, so a failed entry needs only its error text and can be skipped.
  out.values.assign(states.size() * 6, std::numeric_limits<double>::quiet_NaN());
  for (size_t k = 0; k < states.size(); ++k) {
    if (errors[k] != sgp4::Error::None) {
      // The exception is built for its text and not thrown. If the third entry fails, k is 2:
      // values 12 to 17 stay NaN and the key is 3.
      out.errors.emplace(static_cast<int>(k) + 1, sgp4::PropagationError(errors[k], minutes[k]).what());
      continue;
    }
    const sgp4::StateVector& s = states[k];
    double* v = &out.values[k * 6];
    v[0] = s.position.x, v[1] = s.position.y, v[2] = s.position.z;
    v[3] = s.velocity.x, v[4] = s.velocity.y, v[5] = s.velocity.z;
  }
}

}  // namespace

// The batch is built from satellites_, so that member must stay declared before batch_.
SatelliteSet::SatelliteSet(const std::vector<std::vector<std::string>>& elementSets)
    : satellites_(ParseSets(elementSets)), batch_(satellites_) {}

const sgp4::Satellite& SatelliteSet::At(int index) const {
  if (index < 1 || index > Count())
    throw std::out_of_range("SatelliteSet: no satellite " + std::to_string(index) + " (the set has " +
                            std::to_string(Count()) + ")");
  return satellites_[static_cast<size_t>(index - 1)];
}

SatelliteSet::States SatelliteSet::StatesAt(const engine::DateTime& utc) const {
  const sgp4::JulianDate jd = ToJulianDate(utc);
  std::vector<double> minutes;
  minutes.reserve(satellites_.size());
  // Epochs differ between satellites, so one instant gives each its own minute count.
  for (const sgp4::Satellite& s : satellites_) minutes.push_back(s.MinutesSinceEpoch(jd));
  std::vector<sgp4::StateVector> states(satellites_.size());
  std::vector<sgp4::Error> errors(satellites_.size());
  batch_.Propagate(minutes, states, errors);
  States out;
  PutStates(states, errors, minutes, out);
  return out;
}

SatelliteSet::States SatelliteSet::StatesFrom(int index, const engine::DateTime& start, double stepSeconds,
                                              int count) const {
  const sgp4::Satellite& sat = At(index);
  // Checked before the cast to size_t below, which would turn a negative count into a huge
  // reservation. Zero gives empty results.
  if (count < 0) throw std::invalid_argument("SatelliteSet.StatesFrom: the count is negative");
  std::vector<double> minutes;
  minutes.reserve(static_cast<size_t>(count));
  // Each instant is computed from the start, not from the previous one, so rounding does not build
  // up. With a step of 60, k = 3 is 180 s after the start.
  for (int k = 0; k < count; ++k)
    minutes.push_back(sat.MinutesSinceEpoch(ToJulianDate(start.AddSeconds(stepSeconds * k))));
  std::vector<sgp4::StateVector> states(minutes.size());
  std::vector<sgp4::Error> errors(minutes.size());
  sgp4::SatelliteBatch::Propagate(sat, minutes, states, errors);
  States out;
  PutStates(states, errors, minutes, out);
  return out;
}

sgp4::StateVector SatelliteSet::StateAt(int index, const engine::DateTime& utc) const {
  return PositionAt(At(index), utc);
}

}  // namespace vantaro
