// SGP4 propagation speed against satellite.js under node, measured in the same run on the same
// element sets and times: a day of 1,440 propagations, one per minute from the epoch, on an orbit
// model built once, for a near-Earth and a deep-space (12 h resonant) set.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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

double g_sink = 0;

double DayNanos(const sgp4::Satellite& sat) {
  const auto start = Clock::now();
  sgp4::StateVector s;
  for (int t = 0; t < 1440; ++t) {
    sat.Propagate(t, s);
    g_sink += s.position.x;
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

std::vector<double> g_near, g_deep;

void BM_NearEarthDay(benchmark::State& state) {
  const sgp4::Satellite sat(sgp4::ParseTle(kNear[0], kNear[1]));
  for (auto _ : state) g_near.push_back(DayNanos(sat));
}
void BM_DeepSpaceDay(benchmark::State& state) {
  const sgp4::Satellite sat(sgp4::ParseTle(kDeep[0], kDeep[1]));
  for (auto _ : state) g_deep.push_back(DayNanos(sat));
}
BENCHMARK(BM_NearEarthDay)->Iterations(kSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeepSpaceDay)->Iterations(kSamples)->Unit(benchmark::kMicrosecond);

// satellite.js: per set, the nanoseconds of each sampled day.
bool RunBaseline(std::vector<double>& near, std::vector<double>& deep) {
  std::string command = "bash '" VANTARO_BENCH_DIR "/sgp4_satellitejs.sh' " + std::to_string(kSamples);
  for (const char* line : {kNear[0], kNear[1], kDeep[0], kDeep[1]}) command += std::string(" '") + line + "'";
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
    std::string satnum;
    fields >> satnum;
    std::vector<double>& into = satnum == "28057" ? near : deep;
    for (double v; fields >> v;) into.push_back(v);
  }
  return near.size() == static_cast<size_t>(kSamples) && deep.size() == static_cast<size_t>(kSamples);
}

std::vector<double> Rates(const std::vector<double>& dayNanos) {
  std::vector<double> rates;
  for (double ns : dayNanos) rates.push_back(1440.0 / (ns * 1e-9));
  return rates;
}
// Pairs the i-th samples of both sets (ours has twice as many samples as the baseline: before and after).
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::vector<double> jsNear, jsDeep;
  const bool baseline = RunBaseline(jsNear, jsDeep);
  if (!baseline) std::fprintf(stderr, "bench_sgp4: the satellite.js baseline could not be measured\n");
  // As many samples of ours again after the baseline, so that a machine that got busier or quieter
  // in between weighs on both sides alike.
  {
    const sgp4::Satellite near(sgp4::ParseTle(kNear[0], kNear[1]));
    const sgp4::Satellite deep(sgp4::ParseTle(kDeep[0], kDeep[1]));
    for (int i = 0; i < kSamples; ++i) {
      g_near.push_back(DayNanos(near));
      g_deep.push_back(DayNanos(deep));
    }
  }

  bench::PrintFigure("sgp4_near_earth_rate", Rates(g_near), Rates(jsNear), "propagations/s", 2, 0);
  bench::PrintFigure("sgp4_deep_space_rate", Rates(g_deep), Rates(jsDeep), "propagations/s", 2, 0);
  // Time of one day (1,440 propagations) of the near-Earth set: lower is better, ratio ours/theirs.
  bench::PrintFigure("sgp4_day_1440", Micros(g_near), Micros(jsNear), "us", 0.5, 1);
  // Both sets together: ours over theirs.
  std::vector<double> ours = Sum(g_near, g_deep), theirs = Sum(jsNear, jsDeep);
  for (double& v : ours) v = 2880.0 / (v * 1e-9);
  for (double& v : theirs) v = 2880.0 / (v * 1e-9);
  bench::PrintFigure("sgp4_vs_satellitejs", ours, theirs, "propagations/s", 2, 0);
  return baseline && g_sink != 0 ? 0 : 1;
}
