// Many propagations per call: 10,000 near-Earth satellites at one instant per frame, through the
// batch, against the same satellites propagated one by one at the same instants (the path every
// caller took before); and one satellite at 10,000 times (a track's points), the same two ways.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Figures.h"
#include "sgp4/SatelliteBatch.h"

namespace {

using Clock = std::chrono::steady_clock;

// Iterations per benchmark; each one appends a single sample to both of that benchmark's vectors,
// so a run yields 60 pairs.
constexpr int kSamples = 60;
constexpr size_t kCount = 10000;
const char* kSets[][2] = {
    {"1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836",
     "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550"},
    {"1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101",
     "2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061"},
    {"1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753",
     "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667"},
};

// Takes one coordinate from each timed run and decides the exit code in main, so the compiler
// cannot discard the propagations as unused work.
double g_sink = 0;

// Cycles through the three element sets and shifts three angles by a different step per index, so
// satellites sharing a set still differ. The fmod keeps each angle under a full turn: at i = 1000
// the mean anomaly offset of 700 degrees counts as 340. The other elements stay as parsed.
std::vector<sgp4::Satellite> Constellation() {
  std::vector<sgp4::Satellite> sats;
  sats.reserve(kCount);
  for (size_t i = 0; i < kCount; ++i) {
    sgp4::Elements e = sgp4::ParseTle(kSets[i % 3][0], kSets[i % 3][1]);
    e.meanAnomaly = std::fmod(e.meanAnomaly + 0.7 * static_cast<double>(i), 360.0);
    e.raan = std::fmod(e.raan + 0.13 * static_cast<double>(i), 360.0);
    e.argPerigee = std::fmod(e.argPerigee + 0.29 * static_cast<double>(i), 360.0);
    sats.emplace_back(e);
  }
  return sats;
}

struct Fixture {
  std::vector<sgp4::Satellite> sats = Constellation();
  // Built from sats, so it must stay declared after it: members are initialised in declaration
  // order.
  sgp4::SatelliteBatch batch{sats};
  // The result buffers are sized once here, which keeps their allocation out of the timed
  // sections.
  std::vector<sgp4::StateVector> out = std::vector<sgp4::StateVector>(kCount);
  std::vector<sgp4::Error> errors = std::vector<sgp4::Error>(kCount);
  std::vector<double> times = std::vector<double>(kCount);
  sgp4::JulianDate utc{2453918.5, 0.25};
  int frame = 0;

  // Each call steps a sixtieth of a second, as a day fraction: frame 60 gives 60 / 86400 / 60 =
  // 1/86400 of a day, one second past utc. The first call returns utc itself.
  sgp4::JulianDate Next() { return {utc.day, utc.fraction + (frame++) / 86400.0 / 60.0}; }
  // Nanoseconds per propagation of one frame, the batch or one by one.
  double Batch() {
    const sgp4::JulianDate at = Next();
    const auto t0 = Clock::now();
    batch.At(at, out, errors);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    // Read after the clock has stopped; the modulo keeps the moving index inside out.
    g_sink += out[frame % kCount].position.x;
    return ns / kCount;
  }
  double OneByOne() {
    const sgp4::JulianDate at = Next();
    const auto t0 = Clock::now();
    // The conversion from date to minutes since each satellite's own epoch is part of the timed
    // work.
    for (size_t i = 0; i < kCount; ++i) errors[i] = sats[i].Propagate(sats[i].MinutesSinceEpoch(at), out[i]);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    g_sink += out[frame % kCount].position.x;
    return ns / kCount;
  }
  // One satellite at kCount times a minute apart.
  double TrackBatch() {
    // Filled before the clock starts. The frame offset shifts the whole track between calls: frame
    // 3 covers minutes 3 to 10002.
    for (size_t i = 0; i < kCount; ++i) times[i] = static_cast<double>(i) + frame;
    ++frame;
    const auto t0 = Clock::now();
    sgp4::SatelliteBatch::Propagate(sats[1], times, out, errors);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    g_sink += out[7].position.x;
    return ns / kCount;
  }
  double TrackOneByOne() {
    for (size_t i = 0; i < kCount; ++i) times[i] = static_cast<double>(i) + frame;
    ++frame;
    const auto t0 = Clock::now();
    for (size_t i = 0; i < kCount; ++i) errors[i] = sats[1].Propagate(times[i], out[i]);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    g_sink += out[7].position.x;
    return ns / kCount;
  }
};

// Points at main's local fixture, because the registered functions receive only the benchmark
// state; main sets it before any benchmark runs.
Fixture* g_fixture = nullptr;
std::vector<double> g_batch, g_single, g_trackBatch, g_trackSingle;

// The two sides alternate sample by sample, so that a busier moment weighs on both alike.
void BM_Frame(benchmark::State& state) {
  for (auto _ : state) {
    g_batch.push_back(g_fixture->Batch());
    g_single.push_back(g_fixture->OneByOne());
  }
}
void BM_Track(benchmark::State& state) {
  for (auto _ : state) {
    g_trackBatch.push_back(g_fixture->TrackBatch());
    g_trackSingle.push_back(g_fixture->TrackOneByOne());
  }
}
BENCHMARK(BM_Frame)->Iterations(kSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Track)->Iterations(kSamples)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Fixture fixture;
  g_fixture = &fixture;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!sgp4::SatelliteBatch::Vectorised())
    std::printf("note: this processor has no AVX2/FMA: the batch runs one by one\n");
  bench::PrintFigure("sgp4_batch_10000", g_batch, g_single, "ns per propagation", 0.35, 1);
  bench::PrintFigure("sgp4_batch_track_10000", g_trackBatch, g_trackSingle, "ns per propagation", 0.35, 1);
  // A sink still at zero makes the process report failure.
  return g_sink != 0 ? 0 : 1;
}
