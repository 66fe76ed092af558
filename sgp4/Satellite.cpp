/*
 * Predicts a satellite's position and velocity from mean orbital elements with the SGP4/SDP4
 * analytic model. The constructor converts units and calls Init, which derives the
 * time-independent coefficients and, for periods of 225 minutes or more, has DeepSpaceInit add
 * lunar-solar and resonance terms. Propagate then evaluates one time in a fixed order: secular
 * drift and drag, deep-space corrections, long-period terms, Kepler's equation, short-period
 * terms, and rotation into x, y, z. It returns failures as an Error, which At turns into an
 * exception. Between calls the satellite changes just its stored resonance step, which
 * DeepSpaceSecular loads and stores.
 */
#include "sgp4/Satellite.h"

#include <cmath>
#include <numbers>
#include <string>

namespace sgp4 {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDeg2Rad = std::numbers::pi / 180.0;
constexpr double kX2o3 = 2.0 / 3.0;
// Used as a divisor: revolutions per day divided by this give radians per minute, so 15.5 /
// 229.1831 = 0.06763.
constexpr double kRevPerDayToRadPerMin = 1440.0 / (2.0 * std::numbers::pi);
constexpr double kEarthRateRadPerMin = 4.37526908801129966e-3;  // 7.29211514668855e-5 rad/s

// Fixed phases of the resonance terms, with their sines and cosines (computed once, on first use,
// so that no static initialisation order can see them unset).
struct Phases {
  // The fasx phases belong to the 24-hour resonance and the g phases to the 12-hour one.
  // DeepSpaceSecular subtracts them from its resonance angles. fasx4 and fasx6 are stored doubled
  // and tripled below because they go with twice and three times the angle.
  static constexpr double fasx2 = 0.13130908, fasx4 = 2.8843198, fasx6 = 0.37448087;
  static constexpr double g22 = 5.7686396, g32 = 0.95240898, g44 = 1.8014998, g52 = 1.0508330, g54 = 4.4108898;
  double sinFasx2 = std::sin(fasx2), cosFasx2 = std::cos(fasx2);
  double sin2Fasx4 = std::sin(2.0 * fasx4), cos2Fasx4 = std::cos(2.0 * fasx4);
  double sin3Fasx6 = std::sin(3.0 * fasx6), cos3Fasx6 = std::cos(3.0 * fasx6);
  double sinG22 = std::sin(g22), cosG22 = std::cos(g22);
  double sinG32 = std::sin(g32), cosG32 = std::cos(g32);
  double sinG44 = std::sin(g44), cosG44 = std::cos(g44);
  double sinG52 = std::sin(g52), cosG52 = std::cos(g52);
  double sinG54 = std::sin(g54), cosG54 = std::cos(g54);
};
// The language constructs a function-local static once, on the first call, and makes concurrent
// first callers wait for it. The reference can therefore be shared by all satellites.
const Phases& ResonancePhases() {
  static const Phases phases;
  return phases;
}

// mu is in km^3/s^2 and radius in km. xke is the square root of mu with lengths in Earth radii and
// time in minutes, which are the model's internal units; j2, j3 and j4 have no dimension.
struct GravityConstants {
  double mu, radius, xke, j2, j3, j4;
};

// xke follows from 60 / sqrt(radius^3 / mu): for 6378.135 km and 398600.8 this is 60 / 806.81 =
// 0.07437. Wgs72Old takes xke as a literal instead. A value outside the enumeration gets the Wgs72
// set.
GravityConstants Constants(Gravity gravity) {
  switch (gravity) {
    case Gravity::Wgs72Old:
      return {398600.79964, 6378.135, 0.0743669161, 0.001082616, -0.00000253881, -0.00000165597};
    case Gravity::Wgs84: {
      const double mu = 398600.5, radius = 6378.137;
      return {mu, radius, 60.0 / std::sqrt(radius * radius * radius / mu), 0.00108262998905, -0.00000253215306,
              -0.00000161098761};
    }
    case Gravity::Wgs72:
    default: {
      const double mu = 398600.8, radius = 6378.135;
      return {mu, radius, 60.0 / std::sqrt(radius * radius * radius / mu), 0.001082616, -0.00000253881,
              -0.00000165597};
    }
  }
}

// Lunar-solar terms at the epoch, shared by the secular and periodic parts.
struct DsCommon {
  // Dscom fills this in two passes. When it returns, ss1..ss7 and sz1..sz33 hold the Sun's terms,
  // while s1..s7 and z1..z33 hold the Moon's. The derived coefficients pair up the same way: se2
  // with ee2 for eccentricity, si2 with xi2 for inclination, sl2 with xl2 for mean anomaly, sgh2
  // with xgh2 for perigee and sh2 with xh2 for the node.
  double snodm, cnodm, sinim, cosim, sinomm, cosomm, day, e3, ee2, em, emsq, gam, peo, pgho, pho, pinco, plo, rtemsq,
      se2, se3, sgh2, sgh3, sgh4, sh2, sh3, si2, si3, sl2, sl3, sl4, s1, s2, s3, s4, s5, s6, s7, ss1, ss2, ss3, ss4,
      ss5, ss6, ss7, sz1, sz2, sz3, sz11, sz12, sz13, sz21, sz22, sz23, sz31, sz32, sz33, xgh2, xgh3, xgh4, xh2, xh3,
      xi2, xi3, xl2, xl3, xl4, nm, z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33, zmol, zmos;
};

// Works out the geometry of the Sun and the Moon relative to the orbit at the epoch, then the
// strength of their pull on it. epoch is in days since 1950 Jan 0.0, tc in minutes after it,
// angles in radians and np in radians per minute. np must not be zero and ep must lie below 1,
// since both 1 / np and 1 / sqrt(1 - ep^2) are formed.
void Dscom(double epoch, double ep, double argpp, double tc, double inclp, double nodep, double np, DsCommon& c) {
  constexpr double zes = 0.01675, zel = 0.05490, c1ss = 2.9864797e-6, c1l = 4.7968065e-7, zsinis = 0.39785416,
                   zcosis = 0.91744867, zcosgs = 0.1945905, zsings = -0.98088458;

  c.nm = np;
  c.em = ep;
  c.snodm = std::sin(nodep);
  c.cnodm = std::cos(nodep);
  c.sinomm = std::sin(argpp);
  c.cosomm = std::cos(argpp);
  c.sinim = std::sin(inclp);
  c.cosim = std::cos(inclp);
  c.emsq = c.em * c.em;
  const double betasq = 1.0 - c.emsq;
  c.rtemsq = std::sqrt(betasq);

  c.peo = c.pinco = c.plo = c.pgho = c.pho = 0.0;
  // Moves the day count to start at Julian date 2415020.0 (2433281.5 - 18261.5), the origin that
  // the linear formulas for the Sun and the Moon below are written for.
  c.day = epoch + 18261.5 + tc / 1440.0;
  const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * c.day, kTwoPi);
  const double stem = std::sin(xnodce), ctem = std::cos(xnodce);
  // The Moon's inclination to the equator swings with its node. zcosil stays between 0.8781 and
  // 0.9494, so zsinil is never below about 0.31 and the divisions by it hold.
  const double zcosil = 0.91375164 - 0.03568096 * ctem;
  const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
  const double zsinhl = 0.089683511 * stem / zsinil;
  const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
  c.gam = 5.8351514 + 0.0019443680 * c.day;
  double zx = 0.39785416 * stem / zsinil;
  const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
  // zx changes meaning here: first a sine-like numerator, then the angle that atan2 puts in the
  // right quadrant, and finally the argument whose sine and cosine orient the Moon's orbit in the
  // second pass.
  zx = std::atan2(zx, zy);
  zx = c.gam + zx - xnodce;
  const double zcosgl = std::cos(zx), zsingl = std::sin(zx);

  // Sun first, then the Moon.
  double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis, zcosh = c.cnodm, zsinh = c.snodm;
  double cc = c1ss;
  const double xnoi = 1.0 / c.nm;
  // Both bodies use the same formulas, and each pass overwrites the unprefixed s and z fields. The
  // first pass must be the Sun's, because its results are saved to the ss and sz fields before the
  // Moon's replace them.
  for (int body = 1; body <= 2; ++body) {
    // a1 to a10 combine the body's orbit orientation with the satellite's node and inclination. x1
    // to x8 then turn those by the argument of perigee, so that they refer to the satellite's own
    // ellipse.
    const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
    const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
    const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
    const double a8 = zsing * zsini;
    const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
    const double a10 = zcosg * zsini;
    const double a2 = c.cosim * a7 + c.sinim * a8;
    const double a4 = c.cosim * a9 + c.sinim * a10;
    const double a5 = -c.sinim * a7 + c.cosim * a8;
    const double a6 = -c.sinim * a9 + c.cosim * a10;

    const double x1 = a1 * c.cosomm + a2 * c.sinomm;
    const double x2 = a3 * c.cosomm + a4 * c.sinomm;
    const double x3 = -a1 * c.sinomm + a2 * c.cosomm;
    const double x4 = -a3 * c.sinomm + a4 * c.cosomm;
    const double x5 = a5 * c.sinomm;
    const double x6 = a6 * c.sinomm;
    const double x7 = a5 * c.cosomm;
    const double x8 = a6 * c.cosomm;

    // z31 to z33 come first because z1 to z3 are built from them. z1 to z3 are finished in a
    // second step further down, where each is doubled and gets its betasq share.
    c.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    c.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    c.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    c.z1 = 3.0 * (a1 * a1 + a2 * a2) + c.z31 * c.emsq;
    c.z2 = 6.0 * (a1 * a3 + a2 * a4) + c.z32 * c.emsq;
    c.z3 = 3.0 * (a3 * a3 + a4 * a4) + c.z33 * c.emsq;
    c.z11 = -6.0 * a1 * a5 + c.emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    c.z12 = -6.0 * (a1 * a6 + a3 * a5) + c.emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    c.z13 = -6.0 * a3 * a6 + c.emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    c.z21 = 6.0 * a2 * a5 + c.emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    c.z22 = 6.0 * (a4 * a5 + a2 * a6) + c.emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    c.z23 = 6.0 * a4 * a6 + c.emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    c.z1 = c.z1 + c.z1 + betasq * c.z31;
    c.z2 = c.z2 + c.z2 + betasq * c.z32;
    c.z3 = c.z3 + c.z3 + betasq * c.z33;
    // The chain starts from s3, the body's strength over the mean motion. s2 and s4 need s3, and
    // s1 needs s4, so this order has to stay.
    c.s3 = cc * xnoi;
    c.s2 = -0.5 * c.s3 / c.rtemsq;
    c.s4 = c.s3 * c.rtemsq;
    c.s1 = -15.0 * c.em * c.s4;
    c.s5 = x1 * x3 + x2 * x4;
    c.s6 = x2 * x3 + x1 * x4;
    c.s7 = x2 * x4 - x1 * x3;

    if (body == 1) {
      c.ss1 = c.s1; c.ss2 = c.s2; c.ss3 = c.s3; c.ss4 = c.s4; c.ss5 = c.s5; c.ss6 = c.s6; c.ss7 = c.s7;
      c.sz1 = c.z1; c.sz2 = c.z2; c.sz3 = c.z3;
      c.sz11 = c.z11; c.sz12 = c.z12; c.sz13 = c.z13;
      c.sz21 = c.z21; c.sz22 = c.z22; c.sz23 = c.z23;
      c.sz31 = c.z31; c.sz32 = c.z32; c.sz33 = c.z33;
      // Switches the orientation and strength to the Moon for the second pass. zcosh and zsinh
      // become the cosine and sine of the satellite's node measured from the Moon's, by the
      // angle-difference rule.
      zcosg = zcosgl;
      zsing = zsingl;
      zcosi = zcosil;
      zsini = zsinil;
      zcosh = zcoshl * c.cnodm + zsinhl * c.snodm;
      zsinh = c.snodm * zcoshl - c.cnodm * zsinhl;
      cc = c1l;
    }
  }

  // Positions of the Moon and the Sun along their orbits at the epoch. DeepSpacePeriodics moves
  // them on at rates per minute that must match these daily ones: (0.22997150 - 0.0019443680) /
  // 1440 = 1.58352e-4 for the Moon and 0.017201977 / 1440 = 1.19458e-5 for the Sun.
  c.zmol = std::fmod(4.7199672 + 0.22997150 * c.day - c.gam, kTwoPi);
  c.zmos = std::fmod(6.2565837 + 0.017201977 * c.day, kTwoPi);

  // Solar terms.
  c.se2 = 2.0 * c.ss1 * c.ss6;
  // The final digit tells which factor DeepSpacePeriodics applies: 2 goes with f2, 3 with f3 and 4
  // with the sine of the body's true anomaly.
  c.se3 = 2.0 * c.ss1 * c.ss7;
  c.si2 = 2.0 * c.ss2 * c.sz12;
  c.si3 = 2.0 * c.ss2 * (c.sz13 - c.sz11);
  c.sl2 = -2.0 * c.ss3 * c.sz2;
  c.sl3 = -2.0 * c.ss3 * (c.sz3 - c.sz1);
  c.sl4 = -2.0 * c.ss3 * (-21.0 - 9.0 * c.emsq) * zes;
  c.sgh2 = 2.0 * c.ss4 * c.sz32;
  c.sgh3 = 2.0 * c.ss4 * (c.sz33 - c.sz31);
  c.sgh4 = -18.0 * c.ss4 * zes;
  c.sh2 = -2.0 * c.ss2 * c.sz22;
  c.sh3 = -2.0 * c.ss2 * (c.sz23 - c.sz21);

  // Lunar terms.
  c.ee2 = 2.0 * c.s1 * c.s6;
  // Same formulas as for the Sun, fed by the s and z values that the second pass left behind.
  c.e3 = 2.0 * c.s1 * c.s7;
  c.xi2 = 2.0 * c.s2 * c.z12;
  c.xi3 = 2.0 * c.s2 * (c.z13 - c.z11);
  c.xl2 = -2.0 * c.s3 * c.z2;
  c.xl3 = -2.0 * c.s3 * (c.z3 - c.z1);
  c.xl4 = -2.0 * c.s3 * (-21.0 - 9.0 * c.emsq) * zel;
  c.xgh2 = 2.0 * c.s4 * c.z32;
  c.xgh3 = 2.0 * c.s4 * (c.z33 - c.z31);
  c.xgh4 = -18.0 * c.s4 * zel;
  c.xh2 = -2.0 * c.s2 * c.z22;
  c.xh3 = -2.0 * c.s2 * (c.z23 - c.z21);
}

// sin and cos of a + d from those of a; d is a short-period correction, small enough for the
// series to be exact in double precision.
inline void AddSmallAngle(double s, double c, double d, double& sOut, double& cOut) {
  double sd, cd;
  // The sine series ends at d^7 and the cosine series at d^6. At d = 0.01 the first terms left out
  // are about 3e-24 and 2.5e-21, far below double rounding. Larger angles, and NaN, which fails
  // the comparison, go to the library functions.
  if (std::fabs(d) < 0.01) {
    const double d2 = d * d;
    sd = d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0 * (1.0 - d2 / 42.0)));
    cd = 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0));
  } else {
    sd = std::sin(d);
    cd = std::cos(d);
  }
  // The angle-sum rule keeps the length of (s, c), so the input pair must already have length 1
  // for the output to be a true sine and cosine.
  sOut = s * cd + c * sd;
  cOut = c * cd - s * sd;
}

}  // namespace

// Returns string literals, so the pointer stays valid and nothing is allocated. A value outside
// the enumeration falls through the switch to the last line.
const char* ErrorText(Error error) noexcept {
  switch (error) {
    case Error::None: return "no error";
    case Error::MeanEccentricity: return "mean eccentricity is not in the range 0 to 1";
    case Error::MeanMotion: return "mean motion is not positive";
    case Error::PerturbedEccentricity: return "perturbed eccentricity is not in the range 0 to 1";
    case Error::SemiLatusRectum: return "semi-latus rectum is negative";
    case Error::Decayed: return "satellite has decayed";
    case Error::NotFinite: return "time or state is not a finite number, or the time is beyond the calendar";
  }
  return "unknown error";
}

// The message prints the time with six decimals, so 1440 reads "1440.000000 min". code_ and
// minutes_ keep the exact values for callers that want to test them.
PropagationError::PropagationError(Error code, double minutes)
    : std::runtime_error("sgp4 error " + std::to_string(static_cast<int>(code)) + " at " + std::to_string(minutes) +
                         " min: " + ErrorText(code)),
      code_(code),
      minutes_(minutes) {}

// Takes angles in degrees and mean motion in revolutions per day. Init reads the members set here,
// so it has to come last. Elements the model rejects do not throw: Init records the outcome in
// initError_.
Satellite::Satellite(const Elements& elements, OpsMode mode, Gravity gravity)
    : elements_(elements), mode_(mode), gravity_(gravity) {
  const GravityConstants g = Constants(gravity);
  radius_ = g.radius;
  xke_ = g.xke;
  j2_ = g.j2;
  j3_ = g.j3;
  j4_ = g.j4;
  j3oj2_ = g.j3 / g.j2;
  // Converts the internal velocity unit, Earth radii times xke per minute, to km/s: 6378.135 *
  // 0.0743669 / 60 = 7.905.
  vkmpersec_ = radius_ * xke_ / 60.0;
  bstar_ = elements.bstar;
  ecco_ = elements.eccentricity;
  argpo_ = elements.argPerigee * kDeg2Rad;
  inclo_ = elements.inclination * kDeg2Rad;
  mo_ = elements.meanAnomaly * kDeg2Rad;
  no_ = elements.meanMotion / kRevPerDayToRadPerMin;
  nodeo_ = elements.raan * kDeg2Rad;
  Init();
}

// Days and fractions are subtracted separately because a full Julian date near 2.46 million has a
// resolution of only about 40 microseconds in a double. Half a day after the epoch gives 720, and
// times before it are negative.
double Satellite::MinutesSinceEpoch(const JulianDate& utc) const noexcept {
  return ((utc.day - elements_.jdEpoch) + (utc.fraction - elements_.jdEpochFraction)) * 1440.0;
}

// Runs once per satellite: it replaces the Kozai mean motion in no_ with the Brouwer one, and a
// second run would correct it again. That replacement comes first, since the semi-major axis, the
// drag terms and the secular rates are all built on the corrected value.
void Satellite::Init() {
  const double epoch = (elements_.jdEpoch + elements_.jdEpochFraction) - 2433281.5;  // days since 1950 Jan 0.0
  // The drag model's reference heights, 78 km and 120 km, in Earth radii. ss is measured from the
  // Earth's centre (78 / 6378.135 + 1 = 1.01223), while qzms2t is the fourth power of the 42 km
  // between them.
  const double ss = 78.0 / radius_ + 1.0;
  const double qzms2t = std::pow((120.0 - 78.0) / radius_, 4.0);
  constexpr double temp4 = 1.5e-12;

  // Recover the Brouwer mean motion from the Kozai mean motion of the element set.
  const double eccsq = ecco_ * ecco_;
  const double omeosq = 1.0 - eccsq;
  const double rteosq = std::sqrt(omeosq);
  const double cosio = std::cos(inclo_);
  const double cosio2 = cosio * cosio;
  // Kepler's third law in internal units: 0.06763 rad/min gives (0.0743669 / 0.06763)^(2/3) =
  // 1.0653 Earth radii, about 417 km up. The J2 correction del is estimated from this axis, then
  // again from the improved axis adel, before it is applied.
  const double ak = std::pow(xke_ / no_, kX2o3);
  const double d1 = 0.75 * j2_ * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
  double del = d1 / (ak * ak);
  const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
  del = d1 / (adel * adel);
  no_ = no_ / (1.0 + del);

  const double ao = std::pow(xke_ / no_, kX2o3);
  // Kept so that Propagate can skip a power function whenever the mean motion still equals no_.
  aUnperturbed_ = ao;
  const double sinio = std::sin(inclo_);
  sinio_ = sinio;
  cosio_ = cosio;
  const double po = ao * omeosq;
  const double con42 = 1.0 - 5.0 * cosio2;
  // Reduces to 3 * cosio2 - 1, the form in which Propagate recomputes it for deep-space orbits.
  con41_ = -con42 - cosio2 - cosio2;
  const double posq = po * po;
  const double rp = ao * (1.0 - ecco_);

  if (mode_ == OpsMode::Afspc) {
    // Sidereal time at the epoch the operational way: from whole days since 1970.
    const double ts70 = epoch - 7305.0;
    // The 1e-8 day, just under a millisecond, keeps an epoch that rounding put slightly before
    // midnight from being floored to the previous day.
    const double ds70 = std::floor(ts70 + 1.0e-8);
    const double tfrac = ts70 - ds70;
    constexpr double c1 = 1.72027916940703639e-2;
    constexpr double thgr70 = 1.7321343856509374;
    constexpr double fk5r = 5.07551419432269442e-15;
    // The Earth turns once and a little more per day. Whole days need just the excess c1, because
    // full turns drop out of the angle, but the fraction of a day needs the full turn as well.
    const double c1p2p = c1 + kTwoPi;
    gsto_ = std::fmod(thgr70 + c1 * ds70 + c1p2p * tfrac + ts70 * ts70 * fk5r, kTwoPi);
    // fmod keeps the sign of its argument, so an early epoch can give a negative angle.
    if (gsto_ < 0.0) gsto_ += kTwoPi;
  } else {
    gsto_ = Gstime(epoch + 2433281.5);
  }

  // Perigees below 220 km leave out the higher drag terms, both in the block at the end of Init
  // and in Propagate.
  isimp_ = rp < (220.0 / radius_ + 1.0);
  double sfour = ss;
  double qzms24 = qzms2t;
  const double perige = (rp - 1.0) * radius_;
  // Lower the atmosphere's reference height for low perigees.
  if (perige < 156.0) {
    // sfour is in km until the last line of this block turns it into Earth radii from the centre.
    // A 130 km perigee gives 52 km and a band of 120 - 52 = 68 km. Both limits join smoothly: 156
    // - 78 = 78 is the standard height, and 98 - 78 = 20 is the floor.
    sfour = perige - 78.0;
    if (perige < 98.0) sfour = 20.0;
    qzms24 = std::pow((120.0 - sfour) / radius_, 4.0);
    sfour = sfour / radius_ + 1.0;
  }
  const double pinvsq = 1.0 / posq;
  const double tsi = 1.0 / (ao - sfour);
  eta_ = ao * ecco_ * tsi;
  const double etasq = eta_ * eta_;
  const double eeta = ecco_ * eta_;
  // The absolute value keeps the base of the 3.5 power below from going negative, which would give
  // NaN.
  const double psisq = std::fabs(1.0 - etasq);
  const double coef = qzms24 * std::pow(tsi, 4.0);
  const double coef1 = coef / std::pow(psisq, 3.5);
  const double cc2 = coef1 * no_ *
                     (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                      0.375 * j2_ * tsi / psisq * con41_ * (8.0 + 3.0 * etasq * (8.0 + etasq)));
  cc1_ = bstar_ * cc2;
  double cc3 = 0.0;
  // cc3 divides by the eccentricity, so for nearly circular orbits, at or below 1e-4, it stays
  // zero. xmcof_ is guarded the same way.
  if (ecco_ > 1.0e-4) cc3 = -2.0 * coef * tsi * j3oj2_ * no_ * sinio / ecco_;
  x1mth2_ = 1.0 - cosio2;
  cc4_ = 2.0 * no_ * coef1 * ao * omeosq *
         (eta_ * (2.0 + 0.5 * etasq) + ecco_ * (0.5 + 2.0 * etasq) -
          j2_ * tsi / (ao * psisq) *
              (-3.0 * con41_ * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
               0.75 * x1mth2_ * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * argpo_)));
  cc5_ = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);
  const double cosio4 = cosio2 * cosio2;
  // Scale factors of the secular rates: temp1 is first order in J2, temp2 second order, and temp3
  // carries J4. The mean anomaly, perigee and node rates below share them.
  const double temp1 = 1.5 * j2_ * pinvsq * no_;
  const double temp2 = 0.5 * temp1 * j2_ * pinvsq;
  const double temp3 = -0.46875 * j4_ * pinvsq * pinvsq * no_;
  // mdot_ contains the mean motion itself, not just its correction. That is why DeepSpaceInit
  // subtracts no_ when it forms the resonance rates.
  mdot_ = no_ + 0.5 * temp1 * rteosq * con41_ + 0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
  argpdot_ = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
             temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
  const double xhdot1 = -temp1 * cosio;
  nodedot_ = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
  const double xpidot = argpdot_ + nodedot_;
  omgcof_ = bstar_ * cc3 * std::cos(argpo_);
  xmcof_ = 0.0;
  if (ecco_ > 1.0e-4) xmcof_ = -kX2o3 * coef * bstar_ / eeta;
  nodecf_ = 3.5 * omeosq * xhdot1 * cc1_;
  t2cof_ = 1.5 * cc1_;
  // An inclination of 180 degrees would divide by zero.
  if (std::fabs(cosio + 1.0) > 1.5e-12) xlcof_ = -0.25 * j3oj2_ * sinio * (3.0 + 5.0 * cosio) / (1.0 + cosio);
  else xlcof_ = -0.25 * j3oj2_ * sinio * (3.0 + 5.0 * cosio) / temp4;
  aycof_ = -0.5 * j3oj2_ * sinio;
  // The epoch values of the cube and of the sine are kept so that Propagate can subtract them,
  // which makes those drag corrections vanish at t = 0.
  const double delmotemp = 1.0 + eta_ * std::cos(mo_);
  delmo_ = delmotemp * delmotemp * delmotemp;
  sinmao_ = std::sin(mo_);
  x7thm1_ = 7.0 * cosio2 - 1.0;

  // A period of 225 minutes is 6.4 revolutions a day. Setting isimp_ turns off the higher drag
  // terms for deep-space orbits. The call stands here because DeepSpaceInit reads gsto_ and the
  // secular rates computed above.
  if (kTwoPi / no_ >= 225.0) {
    method_ = 'd';
    isimp_ = true;
    DeepSpaceInit(epoch, eccsq, xpidot);
  }

  if (!isimp_) {
    const double cc1sq = cc1_ * cc1_;
    // Coefficients of the drag expansion in powers of time. Each builds on the ones before it: d3_
    // on d2_, d4_ on the factor shared with d3_, and the t3 to t5 terms on all of these.
    d2_ = 4.0 * ao * tsi * cc1sq;
    const double temp = d2_ * tsi * cc1_ / 3.0;
    d3_ = (17.0 * ao + sfour) * temp;
    d4_ = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * cc1_;
    t3cof_ = d2_ + 2.0 * cc1sq;
    t4cof_ = 0.25 * (3.0 * d3_ + cc1_ * (12.0 * d2_ + 10.0 * cc1sq));
    t5cof_ = 0.2 * (3.0 * d4_ + 12.0 * cc1_ * d3_ + 6.0 * d2_ * d2_ + 15.0 * cc1sq * (2.0 * d2_ + cc1sq));
  }

  // A trial run at the epoch shows whether the elements are usable. The state is discarded and the
  // result kept in initError_. It must stay last, since Propagate reads nearly all that Init sets.
  StateVector state;
  initError_ = Propagate(0.0, state);
}

// Copies to ds_ the Dscom results that later calls need, adds the secular lunar-solar rates, and
// for resonant orbits prepares the coefficients, starting angle and rate of the resonance
// integration.
void Satellite::DeepSpaceInit(double epoch, double eccsq, double xpidot) {
  DsCommon c{};
  Dscom(epoch, ecco_, argpo_, 0.0, inclo_, nodeo_, no_, c);
  ds_.e3 = c.e3; ds_.ee2 = c.ee2;
  ds_.peo = c.peo; ds_.pgho = c.pgho; ds_.pho = c.pho; ds_.pinco = c.pinco; ds_.plo = c.plo;
  ds_.se2 = c.se2; ds_.se3 = c.se3;
  ds_.sgh2 = c.sgh2; ds_.sgh3 = c.sgh3; ds_.sgh4 = c.sgh4;
  ds_.sh2 = c.sh2; ds_.sh3 = c.sh3;
  ds_.si2 = c.si2; ds_.si3 = c.si3;
  ds_.sl2 = c.sl2; ds_.sl3 = c.sl3; ds_.sl4 = c.sl4;
  ds_.xgh2 = c.xgh2; ds_.xgh3 = c.xgh3; ds_.xgh4 = c.xgh4;
  ds_.xh2 = c.xh2; ds_.xh3 = c.xh3;
  ds_.xi2 = c.xi2; ds_.xi3 = c.xi3;
  ds_.xl2 = c.xl2; ds_.xl3 = c.xl3; ds_.xl4 = c.xl4;
  ds_.zmol = c.zmol; ds_.zmos = c.zmos;
  // The lunar-solar periodics at the epoch would be subtracted as peo..pho; they stay zero, as in
  // the operational model.

  constexpr double q22 = 1.7891679e-6, q31 = 2.1460748e-6, q33 = 2.2123015e-7;
  constexpr double root22 = 1.7891679e-6, root44 = 7.3636953e-9, root54 = 2.1765803e-9;
  constexpr double root32 = 3.7393792e-7, root52 = 1.1428639e-7;
  constexpr double znl = 1.5835218e-4, zns = 1.19459e-5;

  const double inclm = inclo_;
  double em = c.em;
  double emsq = c.emsq;
  const double nm = c.nm;
  const double cosim = c.cosim, sinim = c.sinim;

  int irez = 0;
  // The bounds are periods: 0.0034906585 to 0.0052359877 rad/min is 1800 down to 1200 minutes, and
  // 8.26e-3 to 9.24e-3 is about 761 down to 680 minutes. The half-day case also asks for an
  // eccentricity of at least 0.5. The ranges do not overlap, so at most one applies.
  if (nm < 0.0052359877 && nm > 0.0034906585) irez = 1;            // 24 h, synchronous
  if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) irez = 2;       // 12 h, half-day
  ds_.irez = irez;

  // Secular rates from the Sun...
  const double ses = c.ss1 * zns * c.ss5;
  const double sis = c.ss2 * zns * (c.sz11 + c.sz13);
  const double sls = -zns * c.ss3 * (c.sz1 + c.sz3 - 14.0 - 6.0 * emsq);
  const double sghs = c.ss4 * zns * (c.sz31 + c.sz33 - 6.0);
  double shs = -zns * c.ss2 * (c.sz21 + c.sz23);
  // ...near 0 or 180 degrees of inclination the node rate is left out.
  if (inclm < 5.2359877e-2 || inclm > kPi - 5.2359877e-2) shs = 0.0;
  // The node rate is divided by the sine of the inclination, which the 3 degree limit above
  // (5.2359877e-2 rad) and this test keep from blowing up. sgs needs the divided value, so it
  // comes after.
  if (sinim != 0.0) shs = shs / sinim;
  const double sgs = sghs - cosim * shs;

  // ...and from the Moon.
  ds_.dedt = ses + c.s1 * znl * c.s5;
  ds_.didt = sis + c.s2 * znl * (c.z11 + c.z13);
  ds_.dmdt = sls - znl * c.s3 * (c.z1 + c.z3 - 14.0 - 6.0 * emsq);
  const double sghl = c.s4 * znl * (c.z31 + c.z33 - 6.0);
  double shll = -znl * c.s2 * (c.z21 + c.z23);
  if (inclm < 5.2359877e-2 || inclm > kPi - 5.2359877e-2) shll = 0.0;
  ds_.domdt = sgs + sghl;
  ds_.dnodt = shs;
  if (sinim != 0.0) {
    // A turning node also shifts the perigee angle, which is counted from the node. The share is
    // the cosine of the inclination times the node rate, as in sgs for the Sun.
    ds_.domdt = ds_.domdt - cosim / sinim * shll;
    ds_.dnodt = ds_.dnodt + shll / sinim;
  }

  // Orbits without resonance need nothing further: DeepSpaceSecular tests the same field and
  // returns before it reads the values set below.
  if (irez == 0) return;
  const double theta = std::fmod(gsto_, kTwoPi);
  // Inverse of the semi-major axis in Earth radii, by Kepler's third law.
  const double aonv = std::pow(nm / xke_, kX2o3);

  if (irez == 2) {
    const double cosisq = cosim * cosim;
    em = ecco_;
    emsq = eccsq;
    const double eoc = em * emsq;
    const double g201 = -0.306 - (em - 0.64) * 0.440;
    double g211, g310, g322, g410, g422, g520, g521, g532, g533;
    // The g values are polynomials in eccentricity, fitted piecewise with breaks at 0.65, 0.7 and
    // 0.715. An eccentricity of exactly 0.7 takes the upper set here, the quadratic for g520, and
    // the upper set for g533, g521 and g532.
    if (em <= 0.65) {
      g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
      g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
      g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
      g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
      g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
      g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
    } else {
      g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
      g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
      g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
      g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
      g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
      if (em > 0.715) g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
      else g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
    }
    if (em < 0.7) {
      g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
      g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
      g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
    } else {
      g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
      g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
      g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
    }
    // The f values depend on inclination alone, the g values above on eccentricity alone. Each d
    // coefficient below is a product of one of each and a common factor.
    const double sini2 = sinim * sinim;
    const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
    const double f221 = 1.5 * sini2;
    const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
    const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
    const double f441 = 35.0 * sini2 * f220;
    const double f442 = 39.3750 * sini2 * sini2;
    const double f522 = 9.84375 * sinim *
                        (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) + 0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
    const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                 6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
    const double f542 = 29.53125 * sinim * (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
    const double f543 = 29.53125 * sinim * (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));
    const double xno2 = nm * nm;
    const double ainv2 = aonv * aonv;
    // t1 is a running factor that gains one more power of the inverse axis at each step: squared
    // for d22, then third, fourth and fifth powers for d32, d44, and d52 with d54. The groups
    // cannot be reordered without recomputing it.
    double t1 = 3.0 * xno2 * ainv2;
    double temp = t1 * root22;
    ds_.d2201 = temp * f220 * g201;
    ds_.d2211 = temp * f221 * g211;
    t1 = t1 * aonv;
    temp = t1 * root32;
    ds_.d3210 = temp * f321 * g310;
    ds_.d3222 = temp * f322 * g322;
    t1 = t1 * aonv;
    temp = 2.0 * t1 * root44;
    ds_.d4410 = temp * f441 * g410;
    ds_.d4422 = temp * f442 * g422;
    t1 = t1 * aonv;
    temp = t1 * root52;
    ds_.d5220 = temp * f522 * g520;
    ds_.d5232 = temp * f523 * g532;
    temp = 2.0 * t1 * root54;
    ds_.d5421 = temp * f542 * g521;
    ds_.d5433 = temp * f543 * g533;
    // The resonance angle for half-day orbits is the mean anomaly plus twice the node minus twice
    // the sidereal angle. xfact is its rate without the mean motion, which DeepSpaceSecular adds
    // as it integrates. Perigee has no part here, because that integration brings it in
    // separately.
    ds_.xlamo = std::fmod(mo_ + nodeo_ + nodeo_ - theta - theta, kTwoPi);
    ds_.xfact = mdot_ + ds_.dmdt + 2.0 * (nodedot_ + ds_.dnodt - kEarthRateRadPerMin) - no_;
  } else {
    const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
    const double g310 = 1.0 + 2.0 * emsq;
    const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
    const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
    const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
    double f330 = 1.0 + cosim;
    f330 = 1.875 * f330 * f330 * f330;
    // del1 first holds the factor common to all three terms. del2 and del3 must be formed from it
    // before the last assignment turns del1 into its own coefficient.
    ds_.del1 = 3.0 * nm * nm * aonv * aonv;
    ds_.del2 = 2.0 * ds_.del1 * f220 * g200 * q22;
    ds_.del3 = 3.0 * ds_.del1 * f330 * g300 * q33 * aonv;
    ds_.del1 = ds_.del1 * f311 * g310 * q31 * aonv;
    // The 24-hour resonance angle includes the perigee, so its rate takes xpidot, the sum of the
    // perigee and node rates.
    ds_.xlamo = std::fmod(mo_ + nodeo_ + argpo_ - theta, kTwoPi);
    ds_.xfact = mdot_ + xpidot - kEarthRateRadPerMin + ds_.dmdt + ds_.domdt + ds_.dnodt - no_;
  }
}

// Adds the linear lunar-solar drift to the elements passed in. For resonant orbits it then
// integrates the mean motion and the resonance angle numerically, and replaces nm and mm with the
// results. t is in minutes from the epoch and may be negative.
void Satellite::DeepSpaceSecular(double t, double& em, double& argpm, double& inclm, double& mm, double& nodem,
                                 double& nm) const noexcept {
  // step2 is 720 * 720 / 2, the second-order factor of a Taylor step. It is the same in both time
  // directions, as the step is squared.
  constexpr double stepp = 720.0, stepn = -720.0, step2 = 259200.0;

  em = em + ds_.dedt * t;
  inclm = inclm + ds_.didt * t;
  argpm = argpm + ds_.domdt * t;
  nodem = nodem + ds_.dnodt * t;
  mm = mm + ds_.dmdt * t;
  if (ds_.irez == 0) return;

  // Resonance: Euler-Maclaurin integration in half-day steps from the epoch, resumed from the last
  // step reached when t lies beyond it on the same side of the epoch.
  const Phases& ph = ResonancePhases();
  // For t = 2000 the loop steps to 1440 and stores that. A later t = 3000 resumes there and
  // reaches 2880, while t = 1000 or a negative t starts again at the epoch. Steps always fall on
  // multiples of 720, so resuming goes through the same steps as starting over.
  ResonanceStep from = resonance_.Load();
  if (from.atime == 0.0 || t * from.atime <= 0.0 || std::fabs(t) < std::fabs(from.atime))
    from = {0.0, ds_.xlamo, no_};
  double atime = from.atime, xni = from.xni, xli = from.xli;
  const double delt = t > 0.0 ? stepp : stepn;
  double ft = 0.0, xndt = 0.0, xldot = 0.0, xnddt = 0.0;
  for (;;) {
    // The resonance terms are sines and cosines of sums of xli, the argument of perigee and fixed
    // phases: two sincos calls and the angle-sum rules give all of them.
    const double sl = std::sin(xli), cl = std::cos(xli);
    const double s2l = 2.0 * sl * cl, c2l = cl * cl - sl * sl;
    if (ds_.irez != 2) {
      const double s3l = s2l * cl + c2l * sl, c3l = c2l * cl - s2l * sl;
      const double s1 = sl * ph.cosFasx2 - cl * ph.sinFasx2, c1 = cl * ph.cosFasx2 + sl * ph.sinFasx2;  // xli - fasx2
      const double s2 = s2l * ph.cos2Fasx4 - c2l * ph.sin2Fasx4, c2 = c2l * ph.cos2Fasx4 + s2l * ph.sin2Fasx4;
      const double s3 = s3l * ph.cos3Fasx6 - c3l * ph.sin3Fasx6, c3 = c3l * ph.cos3Fasx6 + s3l * ph.sin3Fasx6;
      // xndt is the rate of the mean motion, xldot that of the angle, and xnddt the derivative of
      // xndt. The chain rule gives xnddt the factors 2 and 3 for the multiple angles and the final
      // multiplication by xldot.
      xndt = ds_.del1 * s1 + ds_.del2 * s2 + ds_.del3 * s3;
      xldot = xni + ds_.xfact;
      xnddt = ds_.del1 * c1 + 2.0 * ds_.del2 * c2 + 3.0 * ds_.del3 * c3;
      xnddt = xnddt * xldot;
    } else {
      // The perigee angle is taken at the step's own time, not at t, so it has to be recomputed on
      // each pass.
      const double xomi = argpo_ + argpdot_ * atime;
      const double so = std::sin(xomi), co = std::cos(xomi);
      const double s2o = 2.0 * so * co, c2o = co * co - so * so;
      // Sums: 2o+l, o+l, l-o, 2o+2l, o+2l, 2l-o.
      const double sA = s2o * cl + c2o * sl, cA = c2o * cl - s2o * sl;
      const double sB = so * cl + co * sl, cB = co * cl - so * sl;
      const double sC = sl * co - cl * so, cC = cl * co + sl * so;
      const double sD = 2.0 * sB * cB, cD = cB * cB - sB * sB;
      const double sE = so * c2l + co * s2l, cE = co * c2l - so * s2l;
      const double sF = s2l * co - c2l * so, cF = c2l * co + s2l * so;
      // sin and cos of (angle - phase).
      auto sub = [](double s, double c, double sp, double cp, double& so_, double& co_) {
        so_ = s * cp - c * sp;
        co_ = c * cp + s * sp;
      };
      double s1, c1, s2, c2, s3, c3, s4, c4, s5, c5, s6, c6, s7, c7, s8, c8, s9, c9, s10, c10;
      // Each g phase serves two angles. The order of s1 to s10 matches that of the d coefficients
      // in the sums below.
      sub(sA, cA, ph.sinG22, ph.cosG22, s1, c1);
      sub(sl, cl, ph.sinG22, ph.cosG22, s2, c2);
      sub(sB, cB, ph.sinG32, ph.cosG32, s3, c3);
      sub(sC, cC, ph.sinG32, ph.cosG32, s4, c4);
      sub(sD, cD, ph.sinG44, ph.cosG44, s5, c5);
      sub(s2l, c2l, ph.sinG44, ph.cosG44, s6, c6);
      sub(sB, cB, ph.sinG52, ph.cosG52, s7, c7);
      sub(sC, cC, ph.sinG52, ph.cosG52, s8, c8);
      sub(sE, cE, ph.sinG54, ph.cosG54, s9, c9);
      sub(sF, cF, ph.sinG54, ph.cosG54, s10, c10);
      xndt = ds_.d2201 * s1 + ds_.d2211 * s2 + ds_.d3210 * s3 + ds_.d3222 * s4 + ds_.d4410 * s5 + ds_.d4422 * s6 +
             ds_.d5220 * s7 + ds_.d5232 * s8 + ds_.d5421 * s9 + ds_.d5433 * s10;
      xldot = xni + ds_.xfact;
      // Terms whose angle contains 2l carry the factor 2 from differentiation: d4410, d4422, d5421
      // and d5433.
      xnddt = ds_.d2201 * c1 + ds_.d2211 * c2 + ds_.d3210 * c3 + ds_.d3222 * c4 + ds_.d5220 * c7 + ds_.d5232 * c8 +
              2.0 * (ds_.d4410 * c5 + ds_.d4422 * c6 + ds_.d5421 * c9 + ds_.d5433 * c10);
      xnddt = xnddt * xldot;
    }
    // The test comes after the rates are computed because the final extrapolation needs them at
    // the last step reached. ft is what remains, less than 720 minutes in either direction.
    if (std::fabs(t - atime) < stepp) {
      ft = t - atime;
      break;
    }
    xli = xli + xldot * delt + xndt * step2;
    xni = xni + xndt * delt + xnddt * step2;
    atime = atime + delt;
  }
  // Stores the whole step, before the extrapolation to t, and just when the loop moved. Storing
  // the extrapolated state would take later calls off the 720-minute grid.
  if (atime != from.atime) resonance_.Store({atime, xli, xni});

  const double theta = std::fmod(gsto_ + t * kEarthRateRadPerMin, kTwoPi);
  nm = xni + xndt * ft + xnddt * ft * ft * 0.5;
  const double xl = xli + xldot * ft + xndt * ft * ft * 0.5;
  // Solves the definition of the resonance angle for the mean anomaly, reversing the sums that
  // formed xlamo in DeepSpaceInit but with node, perigee and sidereal angle at time t.
  if (ds_.irez != 1) mm = xl - 2.0 * nodem + 2.0 * theta;
  else mm = xl - nodem - argpm + theta;
  const double dndt = nm - no_;
  nm = no_ + dndt;
}

// Adds the periodic pull of the Sun and the Moon at time t to the elements passed in. Each body's
// position gives a few factors, which weight the coefficients that Dscom prepared.
void Satellite::DeepSpacePeriodics(double t, double& ep, double& inclp, double& nodep, double& argpp,
                                   double& mp) const noexcept {
  constexpr double zns = 1.19459e-5, zes = 0.01675, znl = 1.5835218e-4, zel = 0.05490;

  double zm = ds_.zmos + zns * t;
  // First-order equation of centre: turns the mean anomaly into an approximate true anomaly. f2
  // and f3 below equal -cos(2 zf) / 4 and -sin(2 zf) / 4.
  double zf = zm + 2.0 * zes * std::sin(zm);
  double sinzf = std::sin(zf);
  double f2 = 0.5 * sinzf * sinzf - 0.25;
  double f3 = -0.5 * sinzf * std::cos(zf);
  const double ses = ds_.se2 * f2 + ds_.se3 * f3;
  const double sis = ds_.si2 * f2 + ds_.si3 * f3;
  const double sls = ds_.sl2 * f2 + ds_.sl3 * f3 + ds_.sl4 * sinzf;
  const double sghs = ds_.sgh2 * f2 + ds_.sgh3 * f3 + ds_.sgh4 * sinzf;
  const double shs = ds_.sh2 * f2 + ds_.sh3 * f3;
  // The same variables are reused for the Moon, so the solar sums above must be finished first.
  zm = ds_.zmol + znl * t;
  zf = zm + 2.0 * zel * std::sin(zm);
  sinzf = std::sin(zf);
  f2 = 0.5 * sinzf * sinzf - 0.25;
  f3 = -0.5 * sinzf * std::cos(zf);
  const double sel = ds_.ee2 * f2 + ds_.e3 * f3;
  const double sil = ds_.xi2 * f2 + ds_.xi3 * f3;
  const double sll = ds_.xl2 * f2 + ds_.xl3 * f3 + ds_.xl4 * sinzf;
  const double sghl = ds_.xgh2 * f2 + ds_.xgh3 * f3 + ds_.xgh4 * sinzf;
  const double shll = ds_.xh2 * f2 + ds_.xh3 * f3;

  const double pe = ses + sel - ds_.peo;
  const double pinc = sis + sil - ds_.pinco;
  const double pl = sls + sll - ds_.plo;
  double pgh = sghs + sghl - ds_.pgho;
  double ph = shs + shll - ds_.pho;
  inclp = inclp + pinc;
  ep = ep + pe;
  const double sinip = std::sin(inclp);
  const double cosip = std::cos(inclp);

  // 0.2 rad is about 11.5 degrees. Below it, dividing by a small sine would make the node
  // correction explode, so the other branch is used. The sine and cosine are those of the already
  // corrected inclination.
  if (inclp >= 0.2) {
    ph = ph / sinip;
    pgh = pgh - cosip * ph;
    argpp = argpp + pgh;
    nodep = nodep + ph;
    mp = mp + pl;
  } else {
    // Lyddane's form for low inclinations, where the node is ill-defined.
    const double sinop = std::sin(nodep);
    const double cosop = std::cos(nodep);
    // alfdp and betdp are sin(i) sin(node) and sin(i) cos(node), which stay smooth through zero
    // inclination. The corrections are added to them, and atan2 then recovers the node.
    double alfdp = sinip * sinop;
    double betdp = sinip * cosop;
    const double dalf = ph * cosop + pinc * cosip * sinop;
    const double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp = alfdp + dalf;
    betdp = betdp + dbet;
    nodep = std::fmod(nodep, kTwoPi);
    if (nodep < 0.0 && mode_ == OpsMode::Afspc) nodep = nodep + kTwoPi;
    // Sums mean anomaly, perigee and the node's share with the node as it was. This must happen
    // before atan2 replaces nodep, since argpp is later solved from the corrected sum.
    double xls = mp + argpp + cosip * nodep;
    const double dls = pl + pgh - pinc * nodep * sinip;
    xls = xls + dls;
    const double xnoh = nodep;
    nodep = std::atan2(alfdp, betdp);
    if (nodep < 0.0 && mode_ == OpsMode::Afspc) nodep = nodep + kTwoPi;
    // Keeps the new node within half a turn of the old one. With 6.2 before and 0.1 from atan2,
    // the node becomes 0.1 + 6.283 = 6.383. Otherwise a whole turn times cosip would leak into
    // argpp, and that is not a full turn.
    if (std::fabs(xnoh - nodep) > kPi) {
      if (nodep < xnoh) nodep = nodep + kTwoPi;
      else nodep = nodep - kTwoPi;
    }
    mp = mp + pl;
    argpp = xls - mp - cosip * nodep;
  }
}

// Computes the state t minutes from the epoch. out is written on success alone, so on an error the
// caller's value stays as it was.
Error Satellite::Propagate(double t, StateVector& out) const noexcept {
  constexpr double temp4 = 1.5e-12;
  // isfinite is tested as well as the limit because a comparison with NaN is false and would let
  // it through.
  if (!std::isfinite(t) || std::fabs(t) > kMaxMinutes) return Error::NotFinite;

  // Secular gravity and atmospheric drag.
  const double xmdf = mo_ + mdot_ * t;
  const double argpdf = argpo_ + argpdot_ * t;
  const double nodedf = nodeo_ + nodedot_ * t;
  double argpm = argpdf;
  double mm = xmdf;
  const double t2 = t * t;
  double nodem = nodedf + nodecf_ * t2;
  // Drag enters in three ways: tempa scales the semi-major axis (squared, below), tempe is
  // subtracted from the eccentricity, and templ advances the mean longitude.
  double tempa = 1.0 - cc1_ * t;
  double tempe = bstar_ * cc4_ * t;
  double templ = t2cof_ * t2;

  if (!isimp_) {
    const double delomg = omgcof_ * t;
    const double delmtemp = 1.0 + eta_ * std::cos(xmdf);
    const double delm = xmcof_ * (delmtemp * delmtemp * delmtemp - delmo_);
    const double temp = delomg + delm;
    // What the mean anomaly gains the perigee loses, so their sum is unchanged. The sine in tempe
    // below uses the corrected mm.
    mm = xmdf + temp;
    argpm = argpdf - temp;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    tempa = tempa - d2_ * t2 - d3_ * t3 - d4_ * t4;
    tempe = tempe + bstar_ * cc5_ * (std::sin(mm) - sinmao_);
    templ = templ + t3cof_ * t3 + t4 * (t4cof_ + t * t5cof_);
  }

  double nm = no_;
  double em = ecco_;
  double inclm = inclo_;
  if (method_ == 'd') DeepSpaceSecular(t, em, argpm, inclm, mm, nodem, nm);

  if (nm <= 0.0) return Error::MeanMotion;
  // Without resonance the mean motion is the epoch's, whose power was taken once.
  const double am = (nm == no_ ? aUnperturbed_ : std::pow(xke_ / nm, kX2o3)) * tempa * tempa;
  // The mean motion is recomputed from the axis that drag has just shrunk, so that the two agree
  // in the velocity terms.
  nm = xke_ / (am * std::sqrt(am));
  em = em - tempe;
  // Slightly negative values are tolerated: -0.0005 passes and is raised to 1e-6 below, while
  // -0.002 is an error.
  if (em >= 1.0 || em < -0.001) return Error::MeanEccentricity;
  // Keeps the eccentricity off zero, where the equations divide by it.
  if (em < 1.0e-6) em = 1.0e-6;
  mm = mm + no_ * templ;
  double xlm = mm + argpm + nodem;

  nodem = std::fmod(nodem, kTwoPi);
  argpm = std::fmod(argpm, kTwoPi);
  xlm = std::fmod(xlm, kTwoPi);
  // Recovers the mean anomaly from the reduced angles. fmod can leave these negative, which the
  // sines and cosines that follow do not mind.
  mm = std::fmod(xlm - argpm - nodem, kTwoPi);

  // Lunar-solar periodics. Near the Earth the inclination keeps its epoch value.
  double ep = em;
  double xincp = inclm;
  double argpp = argpm;
  double nodep = nodem;
  double mp = mm;
  double sinip = sinio_;
  double cosip = cosio_;
  // Local copies, since the method is const and deep-space orbits replace these values with ones
  // for the inclination at time t.
  double aycof = aycof_, xlcof = xlcof_, con41 = con41_, x1mth2 = x1mth2_, x7thm1 = x7thm1_;
  if (method_ == 'd') {
    DeepSpacePeriodics(t, ep, xincp, nodep, argpp, mp);
    // A negative inclination describes the same plane as the positive one with the node and the
    // perigee each moved by half a turn. The flip comes before the sine and cosine are taken.
    if (xincp < 0.0) {
      xincp = -xincp;
      nodep = nodep + kPi;
      argpp = argpp - kPi;
    }
    if (ep < 0.0 || ep > 1.0) return Error::PerturbedEccentricity;
    sinip = std::sin(xincp);
    cosip = std::cos(xincp);
    aycof = -0.5 * j3oj2_ * sinip;
    if (std::fabs(cosip + 1.0) > 1.5e-12) xlcof = -0.25 * j3oj2_ * sinip * (3.0 + 5.0 * cosip) / (1.0 + cosip);
    else xlcof = -0.25 * j3oj2_ * sinip * (3.0 + 5.0 * cosip) / temp4;
  }

  // Long-period periodics.
  const double axnl = ep * std::cos(argpp);
  double temp = 1.0 / (am * (1.0 - ep * ep));
  const double aynl = ep * std::sin(argpp) + temp * aycof;
  const double xl = mp + argpp + nodep + temp * xlcof * axnl;

  // Kepler's equation, with the step limited so that it cannot run away.
  const double u = std::fmod(xl - nodep, kTwoPi);
  double eo1 = u;
  // Any start value above the tolerance would do: it just lets the loop begin.
  double tem5 = 9999.9;
  double sineo1 = 0.0, coseo1 = 0.0;
  for (int ktr = 1; std::fabs(tem5) >= 1.0e-12 && ktr <= 10; ++ktr) {
    sineo1 = std::sin(eo1);
    coseo1 = std::cos(eo1);
    tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
    // Newton's step: the residual of Kepler's equation over its derivative. The loop ends below
    // 1e-12 or after ten passes, with the last value taken. sineo1 and coseo1 belong to the angle
    // before the final step, a difference below 1e-12 once it has converged.
    tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
    if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
    eo1 = eo1 + tem5;
  }

  // Short-period periodics.
  const double ecose = axnl * coseo1 + aynl * sineo1;
  const double esine = axnl * sineo1 - aynl * coseo1;
  const double el2 = axnl * axnl + aynl * aynl;
  const double pl = am * (1.0 - el2);
  // Tested before the square roots below. An el2 above 1 makes pl negative as well, so this also
  // guards the root of 1 - el2.
  if (pl < 0.0) return Error::SemiLatusRectum;

  const double rl = am * (1.0 - ecose);
  const double rdotl = std::sqrt(am) * esine / rl;
  const double rvdotl = std::sqrt(pl) / rl;
  const double betal = std::sqrt(1.0 - el2);
  temp = esine / (1.0 + betal);
  // Sine and cosine of the angle from the node to the satellite, found without computing the true
  // anomaly.
  const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
  const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
  const double sin2u = (cosu + cosu) * sinu;
  const double cos2u = 1.0 - 2.0 * sinu * sinu;
  temp = 1.0 / pl;
  const double temp1 = 0.5 * j2_ * temp;
  const double temp2 = temp1 * temp;

  if (method_ == 'd') {
    const double cosisq = cosip * cosip;
    con41 = 3.0 * cosisq - 1.0;
    x1mth2 = 1.0 - cosisq;
    x7thm1 = 7.0 * cosisq - 1.0;
  }
  // J2 corrections that vary within one revolution: mrt is the radius, dsu, xnode and dinc shift
  // the three orientation angles, and mvt and rvdot are the radial and transverse velocities. The
  // terms in twice the angle from the node repeat two times per orbit.
  const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
  const double dsu = -0.25 * temp2 * x7thm1 * sin2u;
  const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
  const double dinc = 1.5 * temp2 * cosip * sinip * cos2u;
  const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / xke_;
  const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / xke_;

  // Orientation.
  // The argument of latitude and the inclination get small corrections: their sines and cosines
  // follow from the uncorrected ones by the angle-sum rule.
  const double unit = 1.0 / std::sqrt(sinu * sinu + cosu * cosu);
  double sinsu, cossu, sini, cosi;
  AddSmallAngle(sinu * unit, cosu * unit, dsu, sinsu, cossu);
  AddSmallAngle(sinip, cosip, dinc, sini, cosi);
  const double snod = std::sin(xnode), cnod = std::cos(xnode);
  const double xmx = -snod * cosi;
  const double xmy = cnod * cosi;
  // u points from the Earth's centre to the satellite and v at right angles to it in the orbital
  // plane, along the motion. With node and inclination zero, u is (cossu, sinsu, 0) and v is
  // (-sinsu, cossu, 0).
  const double ux = xmx * sinsu + cnod * cossu;
  const double uy = xmy * sinsu + snod * cossu;
  const double uz = sini * sinsu;
  const double vx = xmx * cossu - cnod * sinsu;
  const double vy = xmy * cossu - snod * sinsu;
  const double vz = sini * cossu;

  // Lengths are in Earth radii, so a radius below 1 lies inside the Earth.
  if (mrt < 1.0) return Error::Decayed;
  const StateVector state{{mrt * ux * radius_, mrt * uy * radius_, mrt * uz * radius_},
                          {(mvt * ux + rvdot * vx) * vkmpersec_, (mvt * uy + rvdot * vy) * vkmpersec_,
                           (mvt * uz + rvdot * vz) * vkmpersec_}};
  // Elements far outside the model's range can end in NaN without tripping any test above.
  if (!std::isfinite(state.position.x + state.position.y + state.position.z + state.velocity.x + state.velocity.y +
                     state.velocity.z))
    return Error::NotFinite;
  out = state;
  return Error::None;
}

// The throwing form of Propagate, for callers that treat a failed prediction as exceptional.
StateVector Satellite::At(double minutes) const {
  StateVector state;
  const Error error = Propagate(minutes, state);
  if (error != Error::None) throw PropagationError(error, minutes);
  return state;
}

}  // namespace sgp4
