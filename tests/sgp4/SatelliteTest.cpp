#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sgp4/Satellite.h"

namespace {

struct Pair {
  const char* line1;
  const char* line2;
};
// Near Earth (CBERS 2) and deep space with half-day resonance (Molniya 1-36).
const Pair kNear = {"1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836",
                    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550"};
const Pair kDeep = {"1 09880U 77021A   06176.56157475  .00000421  00000-0  10000-3 0  9814",
                    "2 09880  64.5968 349.3786 7069051 270.0229  16.3320  2.00813614112380"};

sgp4::Satellite Make(const Pair& p) {
  sgp4::SetWarningHandler([](const std::string&) {});
  sgp4::Satellite sat(sgp4::ParseTle(p.line1, p.line2));
  sgp4::SetWarningHandler(nullptr);
  return sat;
}

TEST(Satellite, ChoosesTheModelByPeriod) {
  EXPECT_FALSE(Make(kNear).deepSpace());
  EXPECT_TRUE(Make(kDeep).deepSpace());
  EXPECT_EQ(Make(kNear).initError(), sgp4::Error::None);
}

TEST(Satellite, UtcInstantsMatchMinutesSinceEpoch) {
  const sgp4::Satellite sat = Make(kNear);
  // The epoch is 2006 day 177.78615833 = June 26th 18:52:04.08 UTC; a day later plus 90 s.
  const sgp4::JulianDate utc = sgp4::FromCalendar(2006, 6, 27, 18, 53, 34.079712);
  EXPECT_NEAR(sat.MinutesSinceEpoch(utc), 1441.5, 1e-6);
  const sgp4::StateVector a = sat.At(utc);
  const sgp4::StateVector b = sat.At(1441.5);
  EXPECT_NEAR(a.position.x, b.position.x, 1e-3);
  EXPECT_NEAR(a.velocity.z, b.velocity.z, 1e-6);
  // A near-Earth orbit stays near its radius of about 7100 km.
  const double r = std::hypot(a.position.x, a.position.y, a.position.z);
  EXPECT_GT(r, 7000);
  EXPECT_LT(r, 7200);
}

TEST(Satellite, ErrorsReachTheCaller) {
  // Decays within the hour: propagation far out fails with the decay code.
  const sgp4::Satellite decaying = Make({"1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534",
                                         "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708"});
  sgp4::StateVector s{};
  EXPECT_EQ(decaying.Propagate(50.0, s), sgp4::Error::None);
  const sgp4::StateVector kept = s;
  EXPECT_EQ(decaying.Propagate(55.0, s), sgp4::Error::Decayed);
  EXPECT_EQ(s.position.x, kept.position.x);  // left as it was
  try {
    decaying.At(55.0);
    ADD_FAILURE() << "no error";
  } catch (const sgp4::PropagationError& e) {
    EXPECT_EQ(e.code(), sgp4::Error::Decayed);
    EXPECT_NE(std::string(e.what()).find("satellite has decayed"), std::string::npos);
  }
  // A time that is not a number is an error, not a state of NaNs.
  EXPECT_EQ(decaying.Propagate(std::nan(""), s), sgp4::Error::NotFinite);
  EXPECT_EQ(decaying.Propagate(INFINITY, s), sgp4::Error::NotFinite);
  // So is a time beyond the calendar: a resonant orbit would integrate in half-day steps for hours.
  const sgp4::Satellite resonant = Make({"1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
                                         "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119"});
  ASSERT_TRUE(resonant.deepSpace());
  EXPECT_EQ(resonant.Propagate(-7.0e32, s), sgp4::Error::NotFinite);
  EXPECT_EQ(resonant.Propagate(sgp4::kMaxMinutes * 1.5, s), sgp4::Error::NotFinite);
  EXPECT_EQ(resonant.Propagate(5.0e6, s), sgp4::Error::None);  // ten years on
  // An orbit that is unusable at its epoch says so.
  const sgp4::Satellite broken = Make({"1 33334U 78066F   06174.85818871  .00000620  00000-0  10000-3 0  6809",
                                       "2 33334  68.4714 236.1303 5602877 123.7484 302.5767  0.00001000 67521"});
  EXPECT_EQ(broken.initError(), sgp4::Error::PerturbedEccentricity);
  EXPECT_THROW(broken.At(0.0), sgp4::PropagationError);
}

TEST(Satellite, OperationModesDifferOnlyWhereTheyShould) {
  // Near the Earth the modes are the same model; at low inclination in deep space the Lyddane node
  // handling and the epoch sidereal time differ.
  const auto elements = sgp4::ParseTle(kNear.line1, kNear.line2);
  const sgp4::StateVector a = sgp4::Satellite(elements, sgp4::OpsMode::Afspc).At(720.0);
  const sgp4::StateVector b = sgp4::Satellite(elements, sgp4::OpsMode::Improved).At(720.0);
  EXPECT_EQ(a.position.x, b.position.x);
  sgp4::SetWarningHandler([](const std::string&) {});
  const auto low = sgp4::ParseTle("1 23599U 95029B   06171.76535463  .00085586  12891-6  12956-2 0  2905",
                                  "2 23599   6.9327   0.2849 5782022 274.4436  25.2425  4.47796565123555");
  sgp4::SetWarningHandler(nullptr);
  const sgp4::StateVector c = sgp4::Satellite(low, sgp4::OpsMode::Afspc).At(600.0);
  const sgp4::StateVector d = sgp4::Satellite(low, sgp4::OpsMode::Improved).At(600.0);
  EXPECT_GT(std::fabs(c.position.x - d.position.x) + std::fabs(c.position.y - d.position.y), 1e-3);
}

// A resonant orbit resumes its integration from the last step reached: whatever order the times
// come in, on one satellite or on its copies, from several threads at once, every state is the
// one a fresh model computes, to the bit.
TEST(Satellite, ResumedResonanceGivesTheStatesOfAFreshModel) {
  const Pair kSynchronous = {"1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
                             "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119"};
  // Forward runs, jumps back past the last step, across the epoch, exactly on steps, far out.
  const std::vector<double> times = {43200.0, 43201.5, 44000.0, 720.0, 719.9, 1440.0, -10.0, -7200.5, -7199.0,
                                     0.0, 525600.0, 525600.25, 500000.0, 3.0e6, 1.0, 5.0e5};
  for (const Pair& p : {kDeep, kSynchronous}) {
    std::vector<sgp4::StateVector> fresh;
    for (double t : times) fresh.push_back(Make(p).At(t));
    auto same = [&](const sgp4::Satellite& sat, size_t i) {
      const sgp4::StateVector s = sat.At(times[i]);
      const sgp4::StateVector& f = fresh[i];
      return s.position.x == f.position.x && s.position.y == f.position.y && s.position.z == f.position.z &&
             s.velocity.x == f.velocity.x && s.velocity.y == f.velocity.y && s.velocity.z == f.velocity.z;
    };
    const sgp4::Satellite shared = Make(p);
    for (size_t i = 0; i < times.size(); ++i) EXPECT_TRUE(same(shared, i)) << p.line1 << " at " << times[i];
    // A copy takes the state the original reached and goes on from it on its own.
    sgp4::Satellite copy = shared;
    for (size_t i = times.size(); i-- > 0;) EXPECT_TRUE(same(copy, i)) << "copy at " << times[i];
    copy = Make(p);
    EXPECT_TRUE(same(copy, 10));
    // Threads that pull the shared state back and forth.
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int k = 0; k < 4; ++k)
      threads.emplace_back([&, k] {
        for (int round = 0; round < 50; ++round)
          for (size_t i = 0; i < times.size(); ++i)
            if (!same(shared, (i * (k + 1) + round) % times.size())) ++wrong[k];
      });
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(wrong[k], 0) << "thread " << k;
  }
}

// The Debian python3-sgp4 package as an independent oracle for instants given as UTC dates.
TEST(Satellite, AgreesWithTheOracleAtUtcInstants) {
  ASSERT_EQ(std::system("/usr/bin/python3 -c 'import sgp4.api' >/dev/null 2>&1"), 0)
      << "python3-sgp4 is not installed (scripts/setup.sh installs it)";
  for (const Pair& p : {kNear, kDeep}) {
    const sgp4::Satellite sat = Make(p);
    std::ostringstream script;
    script << "from sgp4.api import Satrec, WGS72\n"
           << "s = Satrec.twoline2rv('" << p.line1 << "', '" << p.line2 << "', WGS72)\n"
           << "for d in range(0, 30, 7):\n"
           << "  e, r, v = s.sgp4(2453918.5 + d, 0.3125)\n"
           << "  print(e, *r, *v)\n";
    const std::string command = "/usr/bin/python3 -c \"" + script.str() + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int d = 0, rows = 0, error = 0;
    double r[3], v[3];
    while (std::fscanf(pipe, "%d %lf %lf %lf %lf %lf %lf", &error, &r[0], &r[1], &r[2], &v[0], &v[1], &v[2]) == 7) {
      ASSERT_EQ(error, 0);
      const sgp4::StateVector s = sat.At(sgp4::JulianDate{2453918.5 + d, 0.3125});
      EXPECT_NEAR(s.position.x, r[0], 1e-6);
      EXPECT_NEAR(s.position.y, r[1], 1e-6);
      EXPECT_NEAR(s.position.z, r[2], 1e-6);
      EXPECT_NEAR(s.velocity.x, v[0], 1e-9);
      EXPECT_NEAR(s.velocity.y, v[1], 1e-9);
      EXPECT_NEAR(s.velocity.z, v[2], 1e-9);
      d += 7;
      ++rows;
    }
    pclose(pipe);
    EXPECT_EQ(rows, 5);
  }
}

}  // namespace
