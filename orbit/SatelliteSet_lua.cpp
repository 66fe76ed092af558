/*
 * Exposes the satellite set to scripts, which create it from lists of element lines and hold it
 * through a shared pointer. The batch methods return a flat number list together with a map of
 * errors, so a failed propagation does not stop the call. StateAt returns six numbers, and its
 * failures are thrown instead.
 */
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "orbit/SatelliteSet.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterSatelliteSetLua(script::State& state) {
  using Sets = std::vector<std::vector<std::string>>;
  using Result = std::tuple<std::vector<double>, std::map<int, std::string>>;
  script::Class<SatelliteSet>(state, "SatelliteSet")
      .Constructor([](const Sets& sets) { return std::make_shared<SatelliteSet>(sets); })
      .Property("Count", &SatelliteSet::Count)
      // x, y, z, vx, vy, vz of every satellite back to back, and the errors by satellite.
      .Method("StatesAt",
              [](const SatelliteSet& s, const engine::DateTime& utc) -> Result {
                // A local copy, so both containers can be moved into the tuple without duplicating
                // the numbers.
                SatelliteSet::States r = s.StatesAt(utc);
                return {std::move(r.values), std::move(r.errors)};
              })
      .Method("StatesFrom",
              [](const SatelliteSet& s, int index, const engine::DateTime& start, double stepSeconds,
                 int count) -> Result {
                SatelliteSet::States r = s.StatesFrom(index, start, stepSeconds, count);
                return {std::move(r.values), std::move(r.errors)};
              })
      .Method("StateAt", [](const SatelliteSet& s, int index, const engine::DateTime& utc) {
        // Same order as the batch lists: position first, then velocity.
        const sgp4::StateVector v = s.StateAt(index, utc);
        return std::make_tuple(v.position.x, v.position.y, v.position.z, v.velocity.x, v.velocity.y, v.velocity.z);
      });
}

}  // namespace vantaro
