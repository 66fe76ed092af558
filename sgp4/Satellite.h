#pragma once
// The SGP4/SDP4 orbit model of one element set: near-Earth (SGP4) below a period of 225 minutes,
// deep space (SDP4, lunar-solar terms and 12 h / 24 h resonances) above.
#include <mutex>
#include <stdexcept>
#include <string>

#include "sgp4/Time.h"
#include "sgp4/Tle.h"

namespace sgp4 {

// Earth models. Wgs72 is the one element sets are fitted with.
enum class Gravity { Wgs72Old, Wgs72, Wgs84 };

// How the node and sidereal time are computed: Afspc reproduces the operational code (epoch
// sidereal time from 1970 days, node kept in 0..2pi in the Lyddane branch); Improved uses the
// IAU sidereal time and leaves the node as computed. Improved is the mode of the published
// verification output.
enum class OpsMode { Afspc, Improved };

enum class Error {
  None = 0,
  MeanEccentricity = 1,       // mean eccentricity outside [-0.001, 1)
  MeanMotion = 2,             // mean motion not positive
  PerturbedEccentricity = 3,  // perturbed eccentricity outside [0, 1]
  SemiLatusRectum = 4,        // semi-latus rectum negative
  Decayed = 6,                // position inside the Earth
  NotFinite = 7,              // the time, or the state computed for it, is not a finite number, or
                              // the time lies beyond the calendar (kMaxMinutes from the epoch)
};
const char* ErrorText(Error error) noexcept;

// The farthest time from the epoch that is propagated, in minutes (about 19,000 years: every date
// of the calendar from any epoch). The deep-space resonance is integrated in half-day steps from
// the epoch, so a time beyond it would take hours to compute and means nothing.
inline constexpr double kMaxMinutes = 1.0e10;

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

// Position (km) and velocity (km/s) in the true-equator mean-equinox frame.
struct StateVector {
  Vec3 position;
  Vec3 velocity;
};

class PropagationError : public std::runtime_error {
 public:
  PropagationError(Error code, double minutes);
  Error code() const noexcept { return code_; }
  double minutes() const noexcept { return minutes_; }

 private:
  Error code_;
  double minutes_;
};

class Satellite {
 public:
  explicit Satellite(const Elements& elements, OpsMode mode = OpsMode::Improved, Gravity gravity = Gravity::Wgs72);

  // The state at `minutes` since the epoch. Returns Error::None and fills `out`, or the error of
  // the orbit at that time (out is left as it was). Thread-safe. A resonant deep-space orbit keeps
  // the last step of its resonance integration (behind a lock of its own) and continues from it
  // when the next time lies further out on the same side of the epoch, so that a run of times
  // moving away from the epoch costs a step or so each; any other time integrates from the epoch
  // again. Either way the steps are the same, and so are the results to the last bit.
  Error Propagate(double minutes, StateVector& out) const noexcept;
  // The same, throwing PropagationError.
  StateVector At(double minutes) const;
  // At a UTC instant given as a Julian date.
  StateVector At(const JulianDate& utc) const { return At(MinutesSinceEpoch(utc)); }
  double MinutesSinceEpoch(const JulianDate& utc) const noexcept;

  const Elements& elements() const noexcept { return elements_; }
  // The error found while setting the model up at the epoch (Error::None when it is usable).
  Error initError() const noexcept { return initError_; }
  bool deepSpace() const noexcept { return method_ == 'd'; }
  // Brouwer mean motion recovered at the epoch, radians per minute.
  double meanMotion() const noexcept { return no_; }

 private:
  friend class SatelliteBatch;
  void Init();
  void DeepSpaceInit(double epoch, double eccsq, double xpidot);
  void DeepSpaceSecular(double t, double& em, double& argpm, double& inclm, double& mm, double& nodem,
                        double& nm) const noexcept;
  void DeepSpacePeriodics(double t, double& ep, double& inclp, double& nodep, double& argpp,
                          double& mp) const noexcept;

  // Where the resonance integration stands: `atime` minutes from the epoch (a whole number of
  // half-day steps), with the mean longitude and mean motion reached there.
  struct ResonanceStep {
    double atime = 0.0, xli = 0.0, xni = 0.0;
  };
  // The last step reached, shared by the callers of the const Propagate. Copies take the state
  // and get a lock of their own.
  class ResonanceCache {
   public:
    ResonanceCache() = default;
    ResonanceCache(const ResonanceCache& other) : step_(other.Load()) {}
    ResonanceCache& operator=(const ResonanceCache& other) {
      if (this != &other) Store(other.Load());
      return *this;
    }
    ResonanceStep Load() const {
      std::lock_guard<std::mutex> lock(mutex_);
      return step_;
    }
    void Store(const ResonanceStep& step) {
      std::lock_guard<std::mutex> lock(mutex_);
      step_ = step;
    }

   private:
    mutable std::mutex mutex_;
    ResonanceStep step_;
  };

  Elements elements_;
  OpsMode mode_;
  Gravity gravity_;
  double radius_, xke_, j2_, j3_, j4_, j3oj2_, vkmpersec_;
  Error initError_ = Error::None;

  // Mean elements at the epoch (radians, radians per minute).
  double bstar_, ecco_, argpo_, inclo_, mo_, no_, nodeo_;
  // Near-Earth model terms.
  char method_ = 'n';
  bool isimp_ = false;
  double aycof_ = 0, con41_ = 0, cc1_ = 0, cc4_ = 0, cc5_ = 0, d2_ = 0, d3_ = 0, d4_ = 0, delmo_ = 0, eta_ = 0,
         argpdot_ = 0, omgcof_ = 0, sinmao_ = 0, t2cof_ = 0, t3cof_ = 0, t4cof_ = 0, t5cof_ = 0, x1mth2_ = 0,
         x7thm1_ = 0, mdot_ = 0, aUnperturbed_ = 0, sinio_ = 0, cosio_ = 0, nodedot_ = 0, xlcof_ = 0, xmcof_ = 0, nodecf_ = 0, gsto_ = 0;
  // Deep-space terms (lunar-solar periodics, secular rates and resonance).
  struct Ds {
    int irez = 0;
    double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0, d4422 = 0, d5220 = 0, d5232 = 0, d5421 = 0,
           d5433 = 0, dedt = 0, del1 = 0, del2 = 0, del3 = 0, didt = 0, dmdt = 0, dnodt = 0, domdt = 0, e3 = 0,
           ee2 = 0, peo = 0, pgho = 0, pho = 0, pinco = 0, plo = 0, se2 = 0, se3 = 0, sgh2 = 0, sgh3 = 0, sgh4 = 0,
           sh2 = 0, sh3 = 0, si2 = 0, si3 = 0, sl2 = 0, sl3 = 0, sl4 = 0, xfact = 0, xgh2 = 0, xgh3 = 0, xgh4 = 0,
           xh2 = 0, xh3 = 0, xi2 = 0, xi3 = 0, xl2 = 0, xl3 = 0, xl4 = 0, xlamo = 0, zmol = 0, zmos = 0;
  } ds_;
  mutable ResonanceCache resonance_;
};

}  // namespace sgp4
