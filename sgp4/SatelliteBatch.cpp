/*
 * Splits a set of orbits between a four-lane AVX2 kernel and the one-by-one Satellite::Propagate,
 * and brings both sets of results back in the caller's order. The constructor copies the
 * near-Earth model terms into one array per term, so that the kernel can load a term for four
 * neighbouring lanes at once. Propagate gathers times and old outputs lane by lane, runs
 * BatchLanes::Four on each group and scatters the results through nearIndex_. Where Vectorised()
 * is false no lanes are built, and the kernel is not called at all.
 */
#include "sgp4/SatelliteBatch.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

// The vector path is compiled with GCC's per-file target options; other compilers (Clang, for the
// fuzz and browser builds) take the one-by-one path.
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__EMSCRIPTEN__) && !defined(__clang__)
#define SGP4_BATCH_AVX2 1
#include <immintrin.h>
#endif

namespace sgp4 {

// Appends one lane. Every array has to grow by one item on each call, because the kernel reads the
// same index from all of them.
void SatelliteBatch::Terms::Add(const Satellite& s) {
  mo.push_back(s.mo_);
  mdot.push_back(s.mdot_);
  argpo.push_back(s.argpo_);
  argpdot.push_back(s.argpdot_);
  nodeo.push_back(s.nodeo_);
  nodedot.push_back(s.nodedot_);
  nodecf.push_back(s.nodecf_);
  cc1.push_back(s.cc1_);
  // The drag coefficient enters only as this product, so it is folded in once here; bc5 below is
  // formed the same way.
  bc4.push_back(s.bstar_ * s.cc4_);
  t2cof.push_back(s.t2cof_);
  // Kept as a double so that it loads like the other terms and becomes a lane mask by comparison
  // with zero.
  notimp.push_back(s.isimp_ ? 0.0 : 1.0);
  omgcof.push_back(s.omgcof_);
  eta.push_back(s.eta_);
  xmcof.push_back(s.xmcof_);
  delmo.push_back(s.delmo_);
  d2.push_back(s.d2_);
  d3.push_back(s.d3_);
  d4.push_back(s.d4_);
  bc5.push_back(s.bstar_ * s.cc5_);
  sinmao.push_back(s.sinmao_);
  t3cof.push_back(s.t3cof_);
  t4cof.push_back(s.t4cof_);
  t5cof.push_back(s.t5cof_);
  no.push_back(s.no_);
  ecco.push_back(s.ecco_);
  am0.push_back(s.aUnperturbed_);
  sinio.push_back(s.sinio_);
  cosio.push_back(s.cosio_);
  aycof.push_back(s.aycof_);
  xlcof.push_back(s.xlcof_);
  con41.push_back(s.con41_);
  x1mth2.push_back(s.x1mth2_);
  x7thm1.push_back(s.x7thm1_);
  xke.push_back(s.xke_);
  j2.push_back(s.j2_);
  radius.push_back(s.radius_);
  vkmpersec.push_back(s.vkmpersec_);
  ++lanes;
}

#ifdef SGP4_BATCH_AVX2

// glibc's vector math library (libmvec): four sines or cosines at once, within 4 ulp.
#pragma GCC push_options
#pragma GCC target("avx2,fma")
// No fused multiply-adds but the one asked for: the same roundings as the one-by-one path.
#pragma GCC optimize("fp-contract=off")
extern "C" __m256d _ZGVdN4v_sin(__m256d);
extern "C" __m256d _ZGVdN4v_cos(__m256d);

struct BatchLanes {
  using V = __m256d;
  using M = __m256i;

  static V Set(double x) { return _mm256_set1_pd(x); }
  // Reads items i to i + 3, which must exist; the load is unaligned because a std::vector promises
  // no 32-byte alignment.
  static V Load(const std::vector<double>& v, size_t i) { return _mm256_loadu_pd(v.data() + i); }
  static V Sqrt(V x) { return _mm256_sqrt_pd(x); }
  static V Abs(V x) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x); }
  static V Sin(V x) { return _ZGVdN4v_sin(x); }
  static V Cos(V x) { return _ZGVdN4v_cos(x); }
  // The blend takes its second operand where the mask's sign bit is set, hence the swapped order
  // of yes and no.
  static V Select(V mask, V yes, V no) { return _mm256_blendv_pd(no, yes, mask); }
  // Ordered comparison: a NaN gives false here and in Ge, so the one is not the negation of the
  // other.
  static V Lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  static V Ge(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
  static bool Any(V mask) { return _mm256_movemask_pd(mask) != 0; }

  // std::fmod(x, 2 pi) with the same double 2 pi: x - q 2pi in one rounding, which is exact when
  // the quotient is right, and the quotient put right where the division rounded across it.
  static V Fmod2Pi(V x) {
    // The result takes the sign of x, as with fmod: 7 gives q = 1 and about 0.717, while -7 gives
    // q = -1 and about -0.717. Callers must therefore accept angles anywhere in (-2 pi, 2 pi).
    constexpr double twoPi = 2.0 * std::numbers::pi;
    const V y = Set(twoPi);
    const V q = _mm256_round_pd(x / y, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    V r = _mm256_fnmadd_pd(q, y, x);
    const V zero = Set(0.0);
    const V positive = Ge(x, zero);
    // For x >= 0 a negative remainder means the quotient came out one too large, and a remainder
    // of 2 pi or more means one too small. The two lines after these mirror this for negative x.
    r = Select(_mm256_and_pd(positive, Lt(r, zero)), r + y, r);
    r = Select(_mm256_and_pd(positive, Ge(r, y)), r - y, r);
    r = Select(_mm256_andnot_pd(positive, _mm256_cmp_pd(r, zero, _CMP_GT_OQ)), r - y, r);
    r = Select(_mm256_andnot_pd(positive, _mm256_cmp_pd(r, -y, _CMP_LE_OQ)), r + y, r);
    return r;
  }

  // sin and cos of a + d from those of a, for the small corrections d (see Satellite.cpp).
  static void AddSmallAngle(V s, V c, V d, V& sOut, V& cOut) {
    // Nested Taylor series: 6, 6*20 = 120 and 120*42 = 5040 are the factorials of the sine, and 2,
    // 24 and 720 those of the cosine. Below 0.01 the first dropped terms are under 1e-20, far
    // beneath double rounding.
    const V d2 = d * d;
    V sd = d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0 * (1.0 - d2 / 42.0)));
    V cd = 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0));
    const V large = Ge(Abs(d), Set(0.01));
    // The library calls are made only if some lane needs them, and the other lanes keep their
    // series values, so a lane's result does not depend on its neighbours.
    if (Any(large)) {
      sd = Select(large, Sin(d), sd);
      cd = Select(large, Cos(d), cd);
    }
    sOut = s * cd + c * sd;
    cOut = c * cd - s * sd;
  }

  // Lanes i..i+3 of `k` at times t[0..3]; the errors and states of the four lanes.
  static void Four(const SatelliteBatch::Terms& k, size_t i, const double* times, StateVector* out, Error* errors) {
    V t = _mm256_loadu_pd(times);
    // A time that is not a number or beyond the calendar is an error; its lane computes at 0.
    const V badTime = _mm256_or_pd(_mm256_cmp_pd(t, t, _CMP_UNORD_Q), _mm256_cmp_pd(Abs(t), Set(kMaxMinutes), _CMP_NLE_UQ));
    t = Select(badTime, Set(0.0), t);

    const V xmdf = Load(k.mo, i) + Load(k.mdot, i) * t;
    const V argpdf = Load(k.argpo, i) + Load(k.argpdot, i) * t;
    const V nodedf = Load(k.nodeo, i) + Load(k.nodedot, i) * t;
    V argpm = argpdf;
    V mm = xmdf;
    const V t2 = t * t;
    V nodem = nodedf + Load(k.nodecf, i) * t2;
    V tempa = 1.0 - Load(k.cc1, i) * t;
    V tempe = Load(k.bc4, i) * t;
    V templ = Load(k.t2cof, i) * t2;

    // Lanes with the simplified drag model keep the truncated values computed above; the others
    // take the higher-order terms through Select.
    const V notimp = _mm256_cmp_pd(Load(k.notimp, i), Set(0.0), _CMP_NEQ_OQ);
    if (Any(notimp)) {
      const V delomg = Load(k.omgcof, i) * t;
      const V delmtemp = 1.0 + Load(k.eta, i) * Cos(xmdf);
      const V delm = Load(k.xmcof, i) * (delmtemp * delmtemp * delmtemp - Load(k.delmo, i));
      const V temp = delomg + delm;
      // What is added to the mean anomaly is taken from the argument of perigee below, so their
      // sum does not change. The sine in tempe needs this updated anomaly, not xmdf.
      const V mmN = xmdf + temp;
      const V t3 = t2 * t;
      const V t4 = t3 * t;
      mm = Select(notimp, mmN, mm);
      argpm = Select(notimp, argpdf - temp, argpm);
      tempa = Select(notimp, tempa - Load(k.d2, i) * t2 - Load(k.d3, i) * t3 - Load(k.d4, i) * t4, tempa);
      tempe = Select(notimp, tempe + Load(k.bc5, i) * (Sin(mmN) - Load(k.sinmao, i)), tempe);
      templ = Select(notimp, templ + Load(k.t3cof, i) * t3 + t4 * (Load(k.t4cof, i) + t * Load(k.t5cof, i)), templ);
    }

    const V no = Load(k.no, i), xke = Load(k.xke, i);
    const V am = Load(k.am0, i) * tempa * tempa;
    const V nm = xke / (am * Sqrt(am));
    V em = Load(k.ecco, i) - tempe;
    // Must be tested before the clamp below, which would hide the error: -0.002 is flagged, while
    // -0.0005 passes and is raised to 1e-6. A flagged lane computes on, possibly into NaN, and its
    // result is dropped at the end.
    const V badEccentricity = _mm256_or_pd(_mm256_cmp_pd(em, Set(1.0), _CMP_GE_OQ), Lt(em, Set(-0.001)));
    em = Select(Lt(em, Set(1.0e-6)), Set(1.0e-6), em);
    mm = mm + no * templ;
    V xlm = mm + argpm + nodem;
    nodem = Fmod2Pi(nodem);
    argpm = Fmod2Pi(argpm);
    xlm = Fmod2Pi(xlm);
    mm = Fmod2Pi(xlm - argpm - nodem);

    // No lunar-solar periodics apply to near-Earth orbits, so the mean elements serve directly as
    // the perturbed ones, and the epoch's sine and cosine of inclination stay valid.
    const V ep = em, argpp = argpm, nodep = nodem, mp = mm;
    const V sinip = Load(k.sinio, i), cosip = Load(k.cosio, i);

    const V axnl = ep * Cos(argpp);
    V temp = 1.0 / (am * (1.0 - ep * ep));
    const V aynl = ep * Sin(argpp) + temp * Load(k.aycof, i);
    const V xl = mp + argpp + nodep + temp * Load(k.xlcof, i) * axnl;

    // Kepler's equation: each lane stops where the scalar loop would.
    const V u = Fmod2Pi(xl - nodep);
    V eo1 = u;
    // Any value above the tolerance will do; it makes every lane active in the first pass.
    V tem5 = Set(9999.9);
    V sineo1 = Set(0.0), coseo1 = Set(0.0);
    for (int ktr = 1; ktr <= 10; ++ktr) {
      // A converged lane is frozen while the others go on. Its sineo1 and coseo1 belong to the
      // angle before its last, tiny step. A lane that turns NaN compares false and stops too, so
      // it cannot hold up the group.
      const V active = Ge(Abs(tem5), Set(1.0e-12));
      if (!Any(active)) break;
      const V s = Sin(eo1), c = Cos(eo1);
      sineo1 = Select(active, s, sineo1);
      coseo1 = Select(active, c, coseo1);
      // A Newton step: first the derivative, then the residual divided by it. The step is limited
      // to 0.95 either way, so 3.2 becomes 0.95 and -1.4 becomes -0.95.
      V step = 1.0 - c * axnl - s * aynl;
      step = (u - aynl * c + axnl * s - eo1) / step;
      step = Select(Ge(Abs(step), Set(0.95)), Select(_mm256_cmp_pd(step, Set(0.0), _CMP_GT_OQ), Set(0.95), Set(-0.95)),
                    step);
      tem5 = Select(active, step, tem5);
      eo1 = Select(active, eo1 + step, eo1);
    }

    const V ecose = axnl * coseo1 + aynl * sineo1;
    const V esine = axnl * sineo1 - aynl * coseo1;
    const V el2 = axnl * axnl + aynl * aynl;
    const V pl = am * (1.0 - el2);
    // Recorded here because the square root of a negative pl below gives NaN, which would
    // otherwise be reported as NotFinite.
    const V badPl = Lt(pl, Set(0.0));

    const V rl = am * (1.0 - ecose);
    const V rdotl = Sqrt(am) * esine / rl;
    const V rvdotl = Sqrt(pl) / rl;
    const V betal = Sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const V sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const V cosu = am / rl * (coseo1 - axnl + aynl * temp);
    const V sin2u = (cosu + cosu) * sinu;
    const V cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const V temp1 = 0.5 * Load(k.j2, i) * temp;
    const V temp2 = temp1 * temp;

    const V con41 = Load(k.con41, i), x1mth2 = Load(k.x1mth2, i);
    const V mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
    const V dsu = -0.25 * temp2 * Load(k.x7thm1, i) * sin2u;
    const V xnode = nodep + 1.5 * temp2 * cosip * sin2u;
    const V dinc = 1.5 * temp2 * cosip * sinip * cos2u;
    const V mvt = rdotl - nm * temp1 * x1mth2 * sin2u / xke;
    const V rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / xke;

    // The pair is scaled to unit length so that the addition formulas apply without first
    // recovering the angle by an arctangent.
    const V unit = 1.0 / Sqrt(sinu * sinu + cosu * cosu);
    V sinsu, cossu, sini, cosi;
    AddSmallAngle(sinu * unit, cosu * unit, dsu, sinsu, cossu);
    AddSmallAngle(sinip, cosip, dinc, sini, cosi);
    const V snod = Sin(xnode), cnod = Cos(xnode);
    const V xmx = -snod * cosi;
    const V xmy = cnod * cosi;
    const V ux = xmx * sinsu + cnod * cossu;
    const V uy = xmy * sinsu + snod * cossu;
    const V uz = sini * sinsu;
    const V vx = xmx * cossu - cnod * sinsu;
    const V vy = xmy * cossu - snod * sinsu;
    const V vz = sini * cossu;
    // mrt is in Earth radii until it is multiplied by radius, so 1 is the surface.
    const V decayed = Lt(mrt, Set(1.0));

    const V radius = Load(k.radius, i), vk = Load(k.vkmpersec, i);
    alignas(32) double px[4], py[4], pz[4], vxo[4], vyo[4], vzo[4];
    _mm256_store_pd(px, mrt * ux * radius);
    _mm256_store_pd(py, mrt * uy * radius);
    _mm256_store_pd(pz, mrt * uz * radius);
    _mm256_store_pd(vxo, (mvt * ux + rvdot * vx) * vk);
    _mm256_store_pd(vyo, (mvt * uy + rvdot * vy) * vk);
    _mm256_store_pd(vzo, (mvt * uz + rvdot * vz) * vk);
    const int timeBits = _mm256_movemask_pd(badTime), eccBits = _mm256_movemask_pd(badEccentricity),
              plBits = _mm256_movemask_pd(badPl), decayBits = _mm256_movemask_pd(decayed);
    for (int lane = 0; lane < 4; ++lane) {
      const int bit = 1 << lane;
      // The first matching test wins. Time comes first because a lane with a bad time was computed
      // at 0 and may look perfectly good. Summing the six components needs just one finiteness
      // check, as a NaN or infinity in any of them carries into the sum.
      Error e = Error::None;
      if (timeBits & bit) e = Error::NotFinite;
      else if (eccBits & bit) e = Error::MeanEccentricity;
      else if (plBits & bit) e = Error::SemiLatusRectum;
      else if (decayBits & bit) e = Error::Decayed;
      else if (!std::isfinite(px[lane] + py[lane] + pz[lane] + vxo[lane] + vyo[lane] + vzo[lane]))
        e = Error::NotFinite;
      errors[lane] = e;
      // A failed lane leaves its output untouched, which both callers rely on.
      if (e == Error::None) out[lane] = {{px[lane], py[lane], pz[lane]}, {vxo[lane], vyo[lane], vzo[lane]}};
    }
  }
};
#pragma GCC pop_options

bool SatelliteBatch::Vectorised() noexcept {
  // Both features are needed because the kernel is compiled for both. The processor is asked once,
  // and this must be true before Four is called.
  static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return yes;
}

#else

// Lets the code below compile unchanged; with Vectorised() false, neither caller reaches it.
struct BatchLanes {
  static void Four(const SatelliteBatch::Terms&, size_t, const double*, StateVector*, Error*) {}
};
bool SatelliteBatch::Vectorised() noexcept { return false; }

#endif

// The satellites are copied, so the span need not outlive the constructor. With no near-Earth
// orbits lanes stays 0, the padding loop does not run, and front() is not called on an empty
// vector.
SatelliteBatch::SatelliteBatch(std::span<const Satellite> satellites)
    : count_(satellites.size()), satellites_(satellites.begin(), satellites.end()) {
  for (size_t i = 0; i < count_; ++i) {
    if (satellites_[i].deepSpace() || !Vectorised()) {
      deepIndex_.push_back(i);
    } else {
      // Index and terms are appended together, so a lane number means the same orbit in both.
      // Padding extends only the terms: six near-Earth orbits give six indexes and eight lanes.
      nearIndex_.push_back(i);
      near_.Add(satellites_[i]);
    }
  }
  // Whole groups of four: the padding lanes repeat the first orbit and their results are dropped.
  while (near_.lanes % 4 != 0) near_.Add(satellites_[nearIndex_.front()]);
}

void SatelliteBatch::Propagate(std::span<const double> minutes, std::span<StateVector> out,
                               std::span<Error> errors) const {
  if (minutes.size() != count_ || out.size() != count_ || errors.size() != count_)
    throw std::invalid_argument("SatelliteBatch::Propagate: the spans must have one item per satellite");
  for (size_t i : deepIndex_) errors[i] = satellites_[i].Propagate(minutes[i], out[i]);
  const size_t n = nearIndex_.size();
  for (size_t lane = 0; lane < n; lane += 4) {
    // Padding lanes run at time 0, a valid time, and are not copied back.
    double t[4] = {0, 0, 0, 0};
    StateVector s[4];
    Error e[4];
    // With six orbits the second group has m = 2.
    const size_t m = std::min<size_t>(4, n - lane);
    for (size_t j = 0; j < m; ++j) {
      t[j] = minutes[nearIndex_[lane + j]];
      // The old output is loaded first because the whole group is written back afterwards; a lane
      // that fails thus returns what the caller had there.
      s[j] = out[nearIndex_[lane + j]];
    }
    BatchLanes::Four(near_, lane, t, s, e);
    for (size_t j = 0; j < m; ++j) {
      out[nearIndex_[lane + j]] = s[j];
      errors[nearIndex_[lane + j]] = e[j];
    }
  }
}

void SatelliteBatch::At(const JulianDate& utc, std::span<StateVector> out, std::span<Error> errors) const {
  std::vector<double> minutes(count_);
  // Epochs differ between satellites, so one instant becomes a different number of minutes for
  // each. The span sizes are checked by Propagate.
  for (size_t i = 0; i < count_; ++i) minutes[i] = satellites_[i].MinutesSinceEpoch(utc);
  Propagate(minutes, out, errors);
}

void SatelliteBatch::Propagate(const Satellite& satellite, std::span<const double> minutes,
                               std::span<StateVector> out, std::span<Error> errors) {
  if (out.size() != minutes.size() || errors.size() != minutes.size())
    throw std::invalid_argument("SatelliteBatch::Propagate: the spans must have one item per time");
  const size_t n = minutes.size();
  // Fewer than four times would not fill a group, so building the terms would be wasted.
  if (satellite.deepSpace() || !Vectorised() || n < 4) {
    for (size_t i = 0; i < n; ++i) errors[i] = satellite.Propagate(minutes[i], out[i]);
    return;
  }
  Terms one;
  // The same orbit fills all four lanes, and every group below reads them from index 0 with only
  // the times changing.
  for (int j = 0; j < 4; ++j) one.Add(satellite);
  size_t i = 0;
  // Works directly in the caller's spans without copies. Ten times make two groups, and the last
  // two go one by one below.
  for (; i + 4 <= n; i += 4) BatchLanes::Four(one, 0, minutes.data() + i, out.data() + i, errors.data() + i);
  for (; i < n; ++i) errors[i] = satellite.Propagate(minutes[i], out[i]);
}

}  // namespace sgp4
