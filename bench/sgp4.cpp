// SGP4 propagation speed against satellite.js under node and python-sgp4's compiled code, measured
// in the same run on the same element sets and times: a day of 1,440 propagations, one per minute,
// on an orbit model built once. Near-Earth and deep-space (12 h resonant) sets from the epoch, and
// resonant deep-space sets (12 h and 24 h) 30 and 365 days after it, where the resonance
// integration has far to go.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Figures.h"
#include "sgp4/Satellite.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 200;
const char* kNear[2] = {"1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836",
                        "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550"};
const char* kDeep[2] = {"1 09880U 77021A   06176.56157475  .00000421  00000-0  10000-3 0  9814",
                        "2 09880  64.5968 349.3786 7069051 270.0229  16.3320  2.00813614112380"};
const char* kDeep24[2] = {"1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
                          "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119"};

struct Set {
  const char* name;
  const char* const* lines;
  double start;  // minutes after the epoch
};
const Set kSets[] = {
    {"near", kNear, 0.0},
    {"deep", kDeep, 0.0},
    {"deep12_30", kDeep, 30 * 1440.0},
    {"deep24_30", kDeep24, 30 * 1440.0},
    {"deep12_365", kDeep, 365 * 1440.0},
    {"deep24_365", kDeep24, 365 * 1440.0},
};

double g_sink = 0;

double DayNanos(const sgp4::Satellite& sat, double start) {
  const auto t0 = Clock::now();
  sgp4::StateVector s;
  for (int t = 0; t < 1440; ++t) {
    sat.Propagate(start + t, s);
    g_sink += s.position.x;
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

std::map<std::string, std::vector<double>> g_ours;

void BM_Day(benchmark::State& state, const Set* set) {
  const sgp4::Satellite sat(sgp4::ParseTle(set->lines[0], set->lines[1]));
  for (auto _ : state) g_ours[set->name].push_back(DayNanos(sat, set->start));
}
const bool g_registered = [] {
  for (const Set& set : kSets)
    benchmark::RegisterBenchmark((std::string("BM_Day/") + set.name).c_str(), BM_Day, &set)
        ->Iterations(kSamples)
        ->Unit(benchmark::kMicrosecond);
  return true;
}();

// A peer's per-set samples (nanoseconds of each sampled day), read from the output of `command`.
// Returns false, with the peer's own words on stderr, when it could not be measured.
bool RunPeer(std::string command, std::map<std::string, std::vector<double>>& into) {
  command += " " + std::to_string(kSamples);
  for (const Set& set : kSets)
    command += std::string(" ") + set.name + " " + std::to_string(set.start) + " '" + set.lines[0] + "' '" +
               set.lines[1] + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (pclose(pipe) != 0) return false;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    for (double v; fields >> v;) into[name].push_back(v);
  }
  for (const Set& set : kSets)
    if (into[set.name].size() != static_cast<size_t>(kSamples)) return false;
  return true;
}

std::vector<double> Rates(const std::vector<double>& dayNanos) {
  std::vector<double> rates;
  for (double ns : dayNanos) rates.push_back(1440.0 / (ns * 1e-9));
  return rates;
}
// Pairs the i-th samples of both sets (ours has twice as many samples as a peer: before and after).
std::vector<double> Sum(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> s;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) s.push_back(a[i] + b[i]);
  return s;
}
std::vector<double> Micros(const std::vector<double>& nanos) {
  std::vector<double> us;
  for (double ns : nanos) us.push_back(ns / 1000.0);
  return us;
}
// Nanoseconds per propagation of the 12 h and 24 h resonant sets together.
std::vector<double> ResonantNanos(std::map<std::string, std::vector<double>>& samples, const std::string& days) {
  std::vector<double> ns = Sum(samples["deep12_" + days], samples["deep24_" + days]);
  for (double& v : ns) v /= 2880.0;
  return ns;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::map<std::string, std::vector<double>> js, py;
  const bool baseline = RunPeer("bash '" VANTARO_BENCH_DIR "/sgp4_satellitejs.sh'", js);
  if (!baseline) std::fprintf(stderr, "bench_sgp4: the satellite.js baseline could not be measured\n");
  const bool python = RunPeer("cd /tmp && /usr/bin/python3 '" VANTARO_BENCH_DIR "/sgp4_python.py'", py);
  if (!python) std::fprintf(stderr, "bench_sgp4: python-sgp4's compiled code could not be measured\n");
  // As many samples of ours again after the peers, so that a machine that got busier or quieter
  // in between weighs on both sides alike.
  for (const Set& set : kSets) {
    const sgp4::Satellite sat(sgp4::ParseTle(set.lines[0], set.lines[1]));
    for (int i = 0; i < kSamples; ++i) g_ours[set.name].push_back(DayNanos(sat, set.start));
  }

  bench::PrintFigure("sgp4_near_earth_rate", Rates(g_ours["near"]), Rates(js["near"]), "propagations/s", 2, 0);
  bench::PrintFigure("sgp4_deep_space_rate", Rates(g_ours["deep"]), Rates(js["deep"]), "propagations/s", 2, 0);
  // Time of one day (1,440 propagations) of the near-Earth set: lower is better, ratio ours/theirs.
  bench::PrintFigure("sgp4_day_1440", Micros(g_ours["near"]), Micros(js["near"]), "us", 0.5, 1);
  // Both sets together: ours over theirs.
  std::vector<double> ours = Sum(g_ours["near"], g_ours["deep"]), theirs = Sum(js["near"], js["deep"]);
  for (double& v : ours) v = 2880.0 / (v * 1e-9);
  for (double& v : theirs) v = 2880.0 / (v * 1e-9);
  bench::PrintFigure("sgp4_vs_satellitejs", ours, theirs, "propagations/s", 2, 0);
  // Resonant orbits far from the epoch: nanoseconds per propagation, lower is better.
  bench::PrintFigure("sgp4_deep_30", ResonantNanos(g_ours, "30"), ResonantNanos(js, "30"), "ns", 0.8, 0);
  bench::PrintFigure("sgp4_deep_365", ResonantNanos(g_ours, "365"), ResonantNanos(js, "365"), "ns", 0.8, 0);
  if (python) {
    bench::PrintFigure("sgp4_deep_30_vs_python", ResonantNanos(g_ours, "30"), ResonantNanos(py, "30"), "ns", 0.8, 0);
    bench::PrintFigure("sgp4_deep_365_vs_python", ResonantNanos(g_ours, "365"), ResonantNanos(py, "365"), "ns", 0.8,
                       0);
  } else {
    // Said on stdout as well, so that the figure lines show what is missing.
    std::printf("peer python-sgp4: not measured (no compiled module in the installed package)\n");
  }
  return baseline && g_sink != 0 ? 0 : 1;
}
