#pragma once
// Many propagations in one call: every satellite of a set at one instant (a frame of a
// constellation), or one satellite at many times (the points of a track). Near-Earth orbits are
// computed four at a time in vector registers where the processor has them; deep-space orbits
// and processors without them take Satellite::Propagate one by one. Results agree with
// Satellite::Propagate within 1e-9 km and 1e-12 km/s (the vector sines differ in the last bits),
// and the errors are the same.
#include <cstddef>
#include <span>
#include <vector>

#include "sgp4/Satellite.h"

namespace sgp4 {

class SatelliteBatch {
 public:
  explicit SatelliteBatch(std::span<const Satellite> satellites);

  size_t size() const noexcept { return count_; }

  // Satellite i at minutes[i] since its own epoch. errors[i] is that propagation's error; out[i]
  // is filled where it is Error::None and left as it was elsewhere. All spans have size() items.
  void Propagate(std::span<const double> minutes, std::span<StateVector> out, std::span<Error> errors) const;
  // Every satellite at one UTC instant.
  void At(const JulianDate& utc, std::span<StateVector> out, std::span<Error> errors) const;
  // One satellite at many times (minutes since its epoch); the spans have minutes.size() items.
  static void Propagate(const Satellite& satellite, std::span<const double> minutes, std::span<StateVector> out,
                        std::span<Error> errors);

  // Whether the vector path is in use on this processor.
  static bool Vectorised() noexcept;

 private:
  friend struct BatchLanes;
  // The near-Earth model terms, one array per term, one item per vector lane (padded to whole
  // groups of four).
  struct Terms {
    std::vector<double> mo, mdot, argpo, argpdot, nodeo, nodedot, nodecf, cc1, bc4, t2cof, notimp, omgcof, eta, xmcof,
        delmo, d2, d3, d4, bc5, sinmao, t3cof, t4cof, t5cof, no, ecco, am0, sinio, cosio, aycof, xlcof, con41,
        x1mth2, x7thm1, xke, j2, radius, vkmpersec;
    size_t lanes = 0;
    void Add(const Satellite& s);
  };

  size_t count_ = 0;
  std::vector<Satellite> satellites_;  // every satellite, for the one-by-one path
  std::vector<size_t> nearIndex_;      // lane -> satellite, near-Earth orbits
  std::vector<size_t> deepIndex_;      // the others
  Terms near_;
};

}  // namespace sgp4
