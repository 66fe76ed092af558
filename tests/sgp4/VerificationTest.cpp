// Runs `vantaro sgp4` on the verification element sets and compares every row with the reference
// output: positions within 1 mm, velocities within 1e-8 km/s, and a set whose reference stops
// early must stop with an error at the time after its last row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The source and binary folders come from macros that the build must define. The trailing slash
// lets file names be appended directly.
const std::string kFixtures = std::string(VANTARO_SOURCE_DIR) + "/tests/fixtures/sgp4/";
const std::string kProgram = std::string(VANTARO_BINARY_DIR) + "/app/vantaro";

// t is in minutes since the epoch; v holds the position in km at 0 to 2 and the velocity in km/s
// at 3 to 5.
struct Row {
  double t;
  double v[6];
};
// errorAt stays empty for a set that ran to its stop time without an error line.
struct Set {
  std::string satnum;
  std::vector<Row> rows;
  std::optional<double> errorAt;
};
struct Times {
  double start, stop, step;
};

// Reads the program's output and the reference file alike. A header such as "5 xx" opens a set,
// and the rows and error line after it belong to that set until the next header.
std::vector<Set> ParseOutput(std::istream& in) {
  std::vector<Set> sets;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 3 && line.compare(line.size() - 3, 3, " xx") == 0) {
      sets.push_back({line.substr(0, line.size() - 3), {}, {}});
      continue;
    }
    if (sets.empty()) continue;
    if (line.rfind("# *** error: t:=", 0) == 0) {
      // The prefix is 16 characters long, so the time starts there; stod skips leading blanks.
      sets.back().errorAt = std::stod(line.substr(16));
      continue;
    }
    std::istringstream fields(line);
    Row row{};
    // Seven numbers make a row. Further columns are ignored, and a line with fewer numbers is
    // dropped.
    if (fields >> row.t >> row.v[0] >> row.v[1] >> row.v[2] >> row.v[3] >> row.v[4] >> row.v[5])
      sets.back().rows.push_back(row);
  }
  return sets;
}

std::vector<Times> ParseTimes(const std::string& path) {
  std::ifstream in(path);
  std::vector<Times> times;
  std::string line;
  while (std::getline(in, line)) {
    // An element line fills 69 columns, so start, stop and step begin at index 69. A second line
    // with nothing after that yields no entry, which the size check in the test would expose.
    if (line.rfind("2 ", 0) != 0 || line.size() <= 69) continue;
    std::istringstream rest(line.substr(69));
    Times t{};
    rest >> t.start >> t.stop >> t.step;
    times.push_back(t);
  }
  return times;
}

// The arguments pass through the shell, so callers must quote paths themselves. Error output is
// discarded, and status receives the raw wait status, to be read with WEXITSTATUS, or -1 when the
// pipe cannot be opened.
std::string RunProgram(const std::string& args, int& status) {
  const std::string command = "'" + kProgram + "' sgp4 " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buffer[8192];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

// Compares exactly and leaves out t, because it looks for vectors repeated unchanged from another
// row.
bool SameRow(const Row& a, const Row& b) {
  for (int i = 0; i < 6; ++i)
    if (a.v[i] != b.v[i]) return false;
  return true;
}

TEST(Verification, EveryRowMatchesTheReferenceOutput) {
  int status = 0;
  std::istringstream produced(RunProgram("'" + kFixtures + "SGP4-VER.TLE'", status));
  ASSERT_EQ(status, 0) << "vantaro sgp4 failed";
  const std::vector<Set> ours = ParseOutput(produced);
  std::ifstream referenceFile(kFixtures + "tcppver.out");
  ASSERT_TRUE(referenceFile);
  const std::vector<Set> reference = ParseOutput(referenceFile);
  const std::vector<Times> times = ParseTimes(kFixtures + "SGP4-VER.TLE");
  // The fixed count keeps a shortened reference file from passing with fewer sets. The three lists
  // are matched by index, so their sizes must agree before the loop.
  ASSERT_EQ(reference.size(), 33u);
  ASSERT_EQ(ours.size(), reference.size());
  ASSERT_EQ(times.size(), reference.size());

  double worstPosition = 0, worstVelocity = 0;
  std::string worstPositionAt, worstVelocityAt;
  size_t compared = 0;
  for (size_t s = 0; s < reference.size(); ++s) {
    const Set& ref = reference[s];
    const Set& mine = ours[s];
    SCOPED_TRACE("satellite " + ref.satnum);
    ASSERT_EQ(mine.satnum, ref.satnum);

    // A set whose initialisation fails: the reference still printed one row at 0 with the vectors
    // left over from the set before it. We stop at 0 with an error instead.
    if (mine.rows.empty() && mine.errorAt && *mine.errorAt == 0.0) {
      ASSERT_EQ(ref.rows.size(), 1u);
      // The check below reads the set before this one, so the first set cannot take this branch.
      ASSERT_GT(s, 0u);
      EXPECT_EQ(ref.rows[0].t, 0.0);
      EXPECT_TRUE(SameRow(ref.rows[0], reference[s - 1].rows.back()));
      continue;
    }

    ASSERT_EQ(mine.rows.size(), ref.rows.size());
    for (size_t i = 0; i < ref.rows.size(); ++i) {
      const Row& a = ref.rows[i];
      const Row& b = mine.rows[i];
      ASSERT_NEAR(b.t, a.t, 1e-9);
      for (int k = 0; k < 6; ++k) {
        const double error = std::fabs(a.v[k] - b.v[k]);
        const std::string where = ref.satnum + " at " + std::to_string(a.t) + " min";
        if (k < 3) {
          EXPECT_LE(error, 1e-6) << "position " << k << " " << where;
          if (error > worstPosition) worstPosition = error, worstPositionAt = where;
        } else {
          // A difference of exactly 1e-8 between printed decimals can come out slightly larger in
          // doubles; the extra 1e-12 lets it pass.
          EXPECT_LE(error, 1e-8 + 1e-12) << "velocity " << k - 3 << " " << where;
          if (error > worstVelocity) worstVelocity = error, worstVelocityAt = where;
        }
      }
      ++compared;
    }

    // Where the reference stops before its stop time, we must stop with an error at the next time.
    const Times& tm = times[s];
    const double last = ref.rows.back().t;
    if (last < tm.stop) {
      // The reference prints a row at 0 before going to a nonzero start, so after a lone row at 0
      // the next time is start. Otherwise it is one step on, cut to the stop time: last 360, step
      // 360 and stop 700 give 700.
      double next = last == 0.0 && tm.start != 0.0 ? tm.start : last + tm.step;
      if (next > tm.stop) next = tm.stop;
      ASSERT_TRUE(mine.errorAt.has_value()) << "the reference stops after " << last;
      EXPECT_NEAR(*mine.errorAt, next, 1e-6);
    } else {
      EXPECT_FALSE(mine.errorAt.has_value());
    }
  }
  std::printf("compared %zu rows; largest position error %.3g km (%s), largest velocity error %.3g km/s (%s)\n",
              compared, worstPosition, worstPositionAt.c_str(), worstVelocity, worstVelocityAt.c_str());
}

// Exit status 2 means a wrong command line, 1 means input that could not be processed, and 0 also
// covers --help.
TEST(Verification, CommandLineIsHonest) {
  int status = 0;
  RunProgram("", status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(RunProgram("--help", status).find("usage: vantaro sgp4"), std::string::npos);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  RunProgram("/nonexistent/folder/sets.tle", status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  RunProgram("--opsmode x '" + kFixtures + "SGP4-VER.TLE'", status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  RunProgram("'" + kFixtures + "'", status);  // a folder
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Times the step cannot move (1e300 + 1 == 1e300) would never end.
  const std::string path = ::testing::TempDir() + "/endless.tle";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program opens it.
  std::ofstream(path) << "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753\n"
                         "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667  0.0  1e300  1\n";
  // The set must be refused before its header is printed, not after some rows.
  EXPECT_EQ(RunProgram("'" + path + "'", status).find("5 xx"), std::string::npos);
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace

namespace {

TEST(Verification, UnreadableSetIsReportedAndTheRestStillRuns) {
  const std::string path = ::testing::TempDir() + "/broken_sets.tle";
  {
    std::ofstream out(path);
    out << "# one broken set, one good one\n"
           "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753\n"
           "2 00005  34.2682 348.7242 18x9667 331.7664  19.3264 10.82419157413667     0.00      720.0        360.00\n"
           "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753\n"
           "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667     0.00      720.0        360.00\n";
  }
  // Runs the command directly because RunProgram drops error output, and here the message and the
  // rows are both searched in one text.
  const std::string command = "'" + kProgram + "' sgp4 '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(out.find(":3: element line 2, columns 27-33: eccentricity '18x9667'"), std::string::npos) << out;
  EXPECT_NE(out.find("5 xx\n"), std::string::npos);
  // With times 0, 360 and 720, a row at 720 shows that the good set ran to its end.
  EXPECT_NE(out.find("     720.00000000"), std::string::npos) << out;
}

}  // namespace
