/*
 * Checks PassPredictor, which finds when a satellite rises above a minimum elevation over a place,
 * peaks and sets again within a time window. Five sample orbits over three places are compared
 * with a table of reference passes, matched by position in the list. Further tests cover passes
 * cut by either end of the window, windows of no length, very short passes, refused input and an
 * orbit that decays. Times go in and come out as Unix seconds, while the table counts from a
 * common epoch, so kEpochSp is subtracted before comparing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "orbit/PassPredictor.h"

namespace {

using vantaro::PassPredictor;
using vantaro::SatellitePass;

// The sample orbits (epoch 2024-03-20 00:00:00 UTC) and their passes over three places in the
// following day, made by tests/orbit/oracle/passes.py (python3-sgp4 positions turned into azimuth
// and elevation with the topocentric formulas written out there). Times are seconds from the epoch.
inline constexpr const char* kLeo1 = "1 90001U          24080.00000000  .00001000  00000-0  20000-4 0  9991";
// Element lines have fixed columns, so the runs of spaces are part of the data. Near the end of
// the second line stands the number of turns per day: 15.5 here, or about 93 minutes a turn.
inline constexpr const char* kLeo2 = "2 90001  51.6400 120.0000 0005000  90.0000   0.0000 15.50000000    17";
inline constexpr const char* kSso1 = "1 90002U          24080.00000000  .00000100  00000-0  50000-5 0  9996";
inline constexpr const char* kSso2 = "2 90002  98.2000 150.0000 0012000  80.0000 280.0000 14.57000000    17";
inline constexpr const char* kNav1 = "1 90003U          24080.00000000  .00000000  00000-0  00000-0 0  9996";
inline constexpr const char* kNav2 = "2 90003  55.0000 200.0000 0050000  30.0000 120.0000  2.00565000    16";
inline constexpr const char* kGeo1 = "1 90004U          24080.00000000  .00000000  00000-0  00000-0 0  9997";
// At 1.0027 turns per day the satellite keeps pace with the turning Earth, so it stays in view of
// a place all day or not at all.
inline constexpr const char* kGeo2 = "2 90004   0.0500   0.0000 0002000   0.0000 283.0188  1.00273791    13";
inline constexpr const char* kHeo1 = "1 90005U          24080.00000000  .00000000  00000-0  00000-0 0  9998";
inline constexpr const char* kHeo2 = "2 90005  63.4000 300.0000 7200000 270.0000  10.0000  2.00600000    10";

// The same instant as 24080.0 in the element lines, which is the start of day 80 of 2024.
constexpr double kEpochSp = 1710892800;  // 2024-03-20 00:00:00 UTC

struct Place {
  const char* name;
  // Degrees for the position, kilometres for the height. A pass begins and ends where the
  // satellite crosses minElevation, not the horizon, so Quito's 10 degrees shortens its passes or
  // drops them.
  double lon, lat, heightKm, minElevation;
};
const Place Beijing{"Beijing", 116.39, 39.91, 0.05, 0.0};
const Place Quito{"Quito", -78.51, -0.22, 2.85, 10.0};
const Place Tromso{"Tromso", 18.96, 69.65, 0.0, 5.0};

struct Orbit {
  const char* line1;
  const char* line2;
};
const Orbit kLeo{kLeo1, kLeo2}, kSso{kSso1, kSso2}, kNav{kNav1, kNav2}, kGeo{kGeo1, kGeo2}, kHeo{kHeo1, kHeo2};

struct Reference {
  Orbit orbit;
  Place place;
  // The first three are seconds from the epoch, in the order rise, set, culmination, not in order
  // of time; the rest are degrees.
  double rise, set, culmination, maxElevation, riseAzimuth, setAzimuth;
};
// Rows of one orbit and place must stay sorted by rise, because the test pairs them with the
// results by index. A rise of 0.000 or a set of 86400.000 is a pass cut by the window. A pair
// without rows, such as kLeo over Tromso, is expected to have no passes.
const Reference kReference[] = {
    {kLeo, Beijing, 49148.325, 49731.136, 49439.229, 17.8581, 195.551, 66.962},
    {kLeo, Beijing, 54906.659, 55551.639, 55228.411, 48.3654, 244.497, 49.613},
    {kLeo, Beijing, 60786.727, 61355.089, 61070.654, 14.1744, 284.708, 47.137},
    {kLeo, Beijing, 66670.567, 67215.628, 66943.228, 11.7170, 309.373, 63.945},
    {kLeo, Beijing, 72488.656, 73111.544, 72800.704, 26.7462, 313.029, 99.892},
    {kLeo, Beijing, 78291.673, 78926.393, 78609.810, 39.3627, 301.305, 145.448},
    {kLeo, Beijing, 84221.108, 84509.616, 84365.398, 2.1875, 264.332, 210.554},
    {kLeo, Quito, 3954.300, 4347.101, 4151.445, 58.1780, 205.628, 45.253},
    {kLeo, Quito, 45720.278, 46086.169, 45902.674, 33.8313, 347.590, 121.584},
    {kSso, Beijing, 2220.079, 2425.053, 2322.693, 0.7094, 67.909, 97.116},
    {kSso, Beijing, 7842.359, 8662.399, 8253.437, 41.1415, 20.168, 176.504},
    {kSso, Beijing, 13729.749, 14470.703, 14100.219, 20.4581, 357.014, 231.470},
    {kSso, Beijing, 42176.529, 42567.364, 42372.032, 3.1037, 82.370, 25.181},
    {kSso, Beijing, 47756.986, 48568.996, 48162.355, 41.8336, 147.618, 355.094},
    {kSso, Beijing, 53666.572, 54409.895, 54036.919, 19.0406, 203.503, 330.318},
    {kSso, Quito, 11586.047, 12153.560, 11871.211, 79.4936, 164.737, 351.423},
    {kSso, Quito, 56077.508, 56630.965, 56352.827, 52.1233, 358.068, 205.735},
    {kSso, Tromso, 25313.800, 25756.861, 25535.623, 11.2988, 28.420, 109.105},
    {kSso, Tromso, 31169.108, 31815.787, 31493.069, 31.7907, 23.205, 161.753},
    {kSso, Tromso, 37045.398, 37738.774, 37392.606, 89.8423, 23.923, 206.717},
    {kSso, Tromso, 42916.294, 43569.270, 43242.990, 37.7639, 28.873, 247.576},
    {kSso, Tromso, 48763.299, 49350.217, 49056.745, 22.7048, 39.975, 283.315},
    {kSso, Tromso, 54569.500, 55135.942, 54852.581, 20.2786, 60.774, 310.122},
    {kSso, Tromso, 60346.559, 60961.854, 60653.870, 27.3131, 92.181, 326.083},
    {kSso, Tromso, 66144.088, 66822.185, 66482.434, 54.4544, 130.645, 333.983},
    {kSso, Tromso, 72012.425, 72697.707, 72354.088, 56.6259, 173.324, 336.914},
    {kSso, Tromso, 77990.721, 78569.479, 78279.367, 19.9779, 220.975, 335.519},
    {kSso, Tromso, 84155.150, 84376.441, 84265.694, 6.2642, 283.751, 321.780},
    {kNav, Beijing, 0.000, 3712.355, 0.000, 18.5716, 84.177, 103.378},
    {kNav, Beijing, 63377.732, 86400.000, 74994.216, 82.2310, 202.101, 85.514},
    {kNav, Quito, 14757.882, 36259.703, 25190.462, 83.8825, 206.919, 26.510},
    {kNav, Tromso, 28596.444, 46795.987, 37752.005, 57.7632, 286.637, 192.371},
    {kNav, Tromso, 70620.451, 83822.173, 77226.128, 31.3521, 93.697, 16.923},
    {kGeo, Beijing, 0.000, 86400.000, 48612.295, 42.4132, 197.430, 197.423},
    {kHeo, Beijing, 114.030, 40456.136, 35830.571, 79.8664, 182.258, 153.020},
    {kHeo, Beijing, 55299.283, 71614.003, 63519.865, 5.6550, 354.787, 354.166},
    {kHeo, Beijing, 86255.262, 86400.000, 86400.000, 6.7050, 182.303, 180.314},
    {kHeo, Quito, 42633.732, 83723.891, 43625.623, 56.0727, 176.871, 115.819},
    {kHeo, Tromso, 2954.553, 37680.165, 19985.490, 46.7307, 63.105, 62.047},
    {kHeo, Tromso, 45074.182, 81834.612, 64046.393, 58.2075, 262.795, 258.022},
};

// Gives the short way round the circle: 359.9 against 0.1 is -0.2, where a plain subtraction would
// give 359.8.
double AzimuthDiff(double a, double b) { return std::remainder(a - b, 360.0); }

// Looks at the one day that the reference table covers, with the place's own minimum elevation.
// Predict takes longitude before latitude.
std::vector<SatellitePass> DayOf(const Orbit& o, const Place& p) {
  return PassPredictor::Predict(o.line1, o.line2, p.lon, p.lat, p.heightKm, kEpochSp, 86400, p.minElevation);
}

TEST(PassPredictor, MatchesTheReferenceTrackerForTheSampleOrbits) {
  for (const Orbit& orbit : {kLeo, kSso, kNav, kGeo, kHeo}) {
    for (const Place& place : {Beijing, Quito, Tromso}) {
      std::vector<Reference> expected;
      for (const Reference& r : kReference) {
        // Compares addresses, not text. It works because the table and the loops copy the same
        // constants; a row with its own string literal might never match.
        if (r.orbit.line2 == orbit.line2 && r.place.name == place.name) expected.push_back(r);
      }
      const std::vector<SatellitePass> got = DayOf(orbit, place);
      const std::string where = std::string(orbit.line2).substr(0, 7) + " over " + place.name;
      // An ASSERT, since the loop below indexes expected by the position in got and would run past
      // its end if the counts differed.
      ASSERT_EQ(got.size(), expected.size()) << where;
      for (size_t i = 0; i < got.size(); ++i) {
        const SatellitePass& g = got[i];
        const Reference& e = expected[i];
        const std::string pass = where + " pass " + std::to_string(i);
        EXPECT_NEAR(g.rise - kEpochSp, e.rise, 2.0) << pass;
        EXPECT_NEAR(g.set - kEpochSp, e.set, 2.0) << pass;
        // A geostationary elevation hardly changes all day: its highest instant is not defined
        // to the second, only its elevation.
        if (orbit.line2 != kGeo.line2) {
          EXPECT_NEAR(g.culmination - kEpochSp, e.culmination, 2.0) << pass;
        }
        EXPECT_NEAR(g.maxElevation, e.maxElevation, 0.1) << pass;
        EXPECT_NEAR(AzimuthDiff(g.riseAzimuth, e.riseAzimuth), 0.0, 0.5) << pass;
        EXPECT_NEAR(AzimuthDiff(g.setAzimuth, e.setAzimuth), 0.0, 0.5) << pass;
        // AzimuthDiff treats -0.1 and 359.9 as equal, so it cannot notice a value outside 0 to
        // 360. The range is checked separately.
        EXPECT_GE(g.riseAzimuth, 0.0);
        EXPECT_LT(g.setAzimuth, 360.0);
        // Equality is allowed because a cut pass can peak at the edge of the window: the first
        // kNav pass over Beijing has both its rise and its peak at 0.
        EXPECT_LE(g.rise, g.culmination);
        EXPECT_LE(g.culmination, g.set);
      }
    }
  }
}

TEST(PassPredictor, GeostationaryInViewIsOnePassSpanningTheWindowAndOutOfViewNone) {
  const std::vector<SatellitePass> seen = PassPredictor::Predict(kGeo1, kGeo2, Beijing.lon, Beijing.lat, 0, kEpochSp + 5000, 3 * 86400, 10);
  ASSERT_EQ(seen.size(), 1u);
  // Compared exactly: when the satellite is already up at the start and still up at the end, the
  // window's own limits are returned. Three days also show that the pass is not split at day
  // boundaries.
  EXPECT_EQ(seen[0].rise, kEpochSp + 5000);
  EXPECT_EQ(seen[0].set, kEpochSp + 5000 + 3 * 86400);
  EXPECT_NEAR(seen[0].maxElevation, 42.4, 0.2);
  // From Quito the same satellite stays below the horizon, so even a minimum of 0 degrees finds
  // nothing.
  EXPECT_TRUE(PassPredictor::Predict(kGeo1, kGeo2, Quito.lon, Quito.lat, 0, kEpochSp, 3 * 86400, 0).empty());
}

TEST(PassPredictor, PassUnderWayAtTheStartIsReportedFromTheStart) {
  // Halfway through the low orbit's first pass over Beijing (oracle: set at +49731.136 s, highest
  // at the start as it is already going down, azimuth 130.82 deg there).
  const double start = kEpochSp + 49440;
  const std::vector<SatellitePass> got =
      PassPredictor::Predict(kLeo1, kLeo2, Beijing.lon, Beijing.lat, Beijing.heightKm, start, 3600, 0);
  ASSERT_EQ(got.size(), 1u);
  // The true rise, at about +49148, lies before the window, so the start stands in for it. The
  // peak at +49439.229 is also just past, which makes the start the highest point as well.
  EXPECT_EQ(got[0].rise, start);
  EXPECT_NEAR(got[0].set - kEpochSp, 49731.136, 2.0);
  EXPECT_NEAR(got[0].culmination, start, 2.0);
  EXPECT_NEAR(got[0].maxElevation, 17.8578, 0.1);
  EXPECT_NEAR(AzimuthDiff(got[0].riseAzimuth, 130.821), 0.0, 0.5);
  // Cut by the end of the window the other way: set at the end, highest point inside.
  const std::vector<SatellitePass> cut =
      PassPredictor::Predict(kLeo1, kLeo2, Beijing.lon, Beijing.lat, Beijing.heightKm, kEpochSp + 49000, 500, 0);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_NEAR(cut[0].rise - kEpochSp, 49148.325, 2.0);
  // The window ends at 49000 + 500 = 49500, before the real set at +49731, so the end is returned
  // exactly.
  EXPECT_EQ(cut[0].set, kEpochSp + 49500);
  EXPECT_NEAR(cut[0].culmination - kEpochSp, 49439.229, 2.0);
}

TEST(PassPredictor, ShortWindowsAndGrazingPasses) {
  // A window of no length inside a pass is that instant; outside one, nothing.
  const auto at = PassPredictor::Predict(kLeo1, kLeo2, Beijing.lon, Beijing.lat, 0.05, kEpochSp + 49440, 0, 0);
  ASSERT_EQ(at.size(), 1u);
  // With a span of 0 the window's start and end are one instant, and the pass has no duration.
  EXPECT_EQ(at[0].rise, at[0].set);
  EXPECT_TRUE(PassPredictor::Predict(kLeo1, kLeo2, Beijing.lon, Beijing.lat, 0.05, kEpochSp, 0, 0).empty());
  // The last low-orbit pass over Beijing peaks at 2.19 deg: with the minimum at 2.1 deg it lasts
  // about a minute, shorter than three samples of the search, and is still found.
  const auto low = PassPredictor::Predict(kLeo1, kLeo2, Beijing.lon, Beijing.lat, 0.05, kEpochSp + 84000, 1000, 2.1);
  ASSERT_EQ(low.size(), 1u);
  EXPECT_NEAR(low[0].culmination - kEpochSp, 84365.398, 2.0);
  // Above the horizon this pass lasts about 288 seconds, from 84221 to 84510. Raising the minimum
  // to 2.1 degrees leaves only the part around its peak.
  EXPECT_LT(low[0].set - low[0].rise, 90.0);
  EXPECT_NEAR(low[0].maxElevation, 2.1875, 0.1);
  // 2.3 degrees is above the peak of 2.19, so the pass vanishes instead of being reported with a
  // lower maximum.
  EXPECT_TRUE(PassPredictor::Predict(kLeo1, kLeo2, Beijing.lon, Beijing.lat, 0.05, kEpochSp + 84000, 1000, 2.3).empty());
}

TEST(PassPredictor, BadInputIsAClearError) {
  struct Case {
    const char* line1;
    const char* line2;
    double lat, span, minElevation;
    const char* message;
  };
  // Each row spoils one argument and leaves the others valid, so the message shows which check
  // answered. NAN needs its own row because it compares false with everything, and a plain test
  // for span < 0 would let it through.
  const Case cases[] = {
      {"1 90001U garbage", kLeo2, 0, 600, 0, "the element set cannot be read"},
      {kLeo1, "", 0, 600, 0, "the element set cannot be read"},
      {kLeo1, kLeo2, 0, -1, 0, "the span must not be negative"},
      {kLeo1, kLeo2, 0, NAN, 0, "the span must not be negative"},
      {kLeo1, kLeo2, 0, PassPredictor::kMaxSpanSeconds + 1, 0, "the span must not exceed 31 days"},
      {kLeo1, kLeo2, 91, 600, 0, "the latitude must lie between -90 and 90 degrees"},
      {kLeo1, kLeo2, 0, 600, 95, "the minimum elevation must lie between -90 and 90 degrees"},
  };
  for (const Case& c : cases) {
    // Caught by hand because the text of the error is checked as well as its type.
    try {
      PassPredictor::Predict(c.line1, c.line2, 0, c.lat, 0, kEpochSp, c.span, c.minElevation);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // rfind at position 0 asks that the message begin with the function's name, so a caller can
      // tell where it came from.
      EXPECT_EQ(std::string(e.what()).rfind("PassPredictor.Predict: ", 0), 0u) << e.what();
    }
  }
  // The longest window is accepted and stays quick.
  EXPECT_NO_THROW(PassPredictor::Predict(kLeo1, kLeo2, 0, 0, 0, kEpochSp, PassPredictor::kMaxSpanSeconds, 0));
}

TEST(PassPredictor, AnOrbitThatCannotBeComputedInTheWindowIsAnError) {
  // Decays within the hour after its epoch (2005-11-29 00:28:58 UTC).
  const char* d1 = "1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534";
  const char* d2 = "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708";
  try {
    // The start is the epoch itself, and the window runs a full day, well past the decay.
    PassPredictor::Predict(d1, d2, 0, 0, 0, 1133224138, 86400, 0);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    // Only the date is compared, which leaves the exact second of the failure open but still
    // requires it to fall on the first day.
    EXPECT_NE(std::string(e.what()).find("the orbit cannot be computed at 2005-11-29"), std::string::npos) << e.what();
  }
}

}  // namespace
