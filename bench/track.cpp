// The ground-range questions of the 3D track for a ground point that is never in range (the pole
// under a 51.6° orbit), where every question runs to its limit:
//   - GetEnterTime over a full day (1,440 instants), against the same instants propagated bare;
//   - CheckPointState with maxMinute 1440, against the same number of bare propagations;
//   - GetEnterTime, CheckPointState and GetTimeOfPoint back to back on one track (one memo),
//     against each of them on a freshly initialised track (empty memo): the memo's effect.
// Propagation counts are figures too: the memo keeps 1,001 instants, fewer than a day's scan, so
// back to back the scans evict each other's instants before they are asked again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Figures.h"
#include "engine/loop/Clock.h"
#include "engine/loop/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/time/DateTime.h"
#include "orbit/Propagation.h"
#include "orbit/Track3DTools.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::DateTime;

constexpr int kSamples = 40;
const char* kName = "ISS-LIKE";
const char* kLine1 = "1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101";
const char* kLine2 = "2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061";
const engine::Vector3 kPole(0, 1, 0);

double g_sink = 0;

double Millis(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Bench {
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::GameObject* earth = engine::GameObject::Create("Earth");
  engine::GameObject* sat = engine::GameObject::Create("satellite");
  vantaro::Track3DTools* track = sat->AddComponent<vantaro::Track3DTools>();

  Bench() {
    earth->transform()->SetLocalScale({6.371f, 6.371f, 6.371f});
    track->satellite = sat->transform();
  }
  // A fresh track (empty memo) at the current time, 2006-06-26 12:00 UTC.
  void Reset() { track->Init(earth, kName, kLine1, kLine2, 0, 1.0f, nullptr, false); }
  // `count` propagations one minute apart from the instant shown, nothing else.
  void Bare(int count) {
    for (int i = 0; i < count; ++i) g_sink += vantaro::PositionAt(*track->orbit, track->dt.AddMinutes(i)).position.x;
  }
};

Bench* g_bench = nullptr;
std::vector<double> g_enter, g_enterBare, g_check, g_checkBare, g_warm, g_cold;
int64_t g_enterProps = 0, g_checkProps = 0, g_warmProps = 0, g_coldProps = 0;

void BM_GetEnterTimeDay(benchmark::State& state) {
  for (auto _ : state) {
    g_bench->Reset();
    const int64_t before = g_bench->track->propagations();
    auto start = Clock::now();
    g_sink += static_cast<double>(g_bench->track->GetEnterTime(kPole));
    g_enter.push_back(Millis(start));
    g_enterProps = g_bench->track->propagations() - before;
    start = Clock::now();
    g_bench->Bare(1440);
    g_enterBare.push_back(Millis(start));
  }
}

void BM_CheckPointState1440(benchmark::State& state) {
  for (auto _ : state) {
    g_bench->Reset();
    const int64_t before = g_bench->track->propagations();
    auto start = Clock::now();
    g_sink += g_bench->track->CheckPointState(1440, kPole);
    g_check.push_back(Millis(start));
    g_checkProps = g_bench->track->propagations() - before;
    start = Clock::now();
    g_bench->Bare(static_cast<int>(g_checkProps));
    g_checkBare.push_back(Millis(start));
  }
}

void BM_ThreeQueries(benchmark::State& state) {
  vantaro::Track3DTools* t = g_bench->track;
  for (auto _ : state) {
    // Back to back on one memo.
    g_bench->Reset();
    int64_t before = t->propagations();
    auto start = Clock::now();
    g_sink += static_cast<double>(t->GetEnterTime(kPole));
    g_sink += t->CheckPointState(1440, kPole);
    g_sink += t->GetTimeOfPoint(t->dt, kPole, 1440, true);
    g_warm.push_back(Millis(start));
    g_warmProps = t->propagations() - before;
    // Each on an empty memo (the resets are not timed).
    double cold = 0;
    int64_t coldProps = 0;
    for (int q = 0; q < 3; ++q) {
      g_bench->Reset();
      before = t->propagations();
      start = Clock::now();
      if (q == 0) g_sink += static_cast<double>(t->GetEnterTime(kPole));
      if (q == 1) g_sink += t->CheckPointState(1440, kPole);
      if (q == 2) g_sink += t->GetTimeOfPoint(t->dt, kPole, 1440, true);
      cold += Millis(start);
      coldProps += t->propagations() - before;
    }
    g_cold.push_back(cold);
    g_coldProps = coldProps;
  }
}

BENCHMARK(BM_GetEnterTimeDay)->Iterations(kSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckPointState1440)->Iterations(kSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeQueries)->Iterations(kSamples)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("TZ", "UTC", 1);
  // Init shows the current time: keep it near the element set's epoch.
  DateTime::SetUtcNowSource([] { return DateTime(2006, 6, 26, 12, 0, 0, engine::DateTimeKind::Utc); });
  Bench b;
  g_bench = &b;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_bench = nullptr;

  const auto count = [](int64_t n) { return std::vector<double>{static_cast<double>(n)}; };
  // Time over the bare propagations of the same instants: the cost of the range test and memo.
  bench::PrintFigure("track_enter_time_day", g_enter, g_enterBare, "ms", 1.5, 3);
  bench::PrintFigure("track_enter_time_propagations", count(g_enterProps), count(1440), "propagations", 1.0, 0);
  bench::PrintFigure("track_check_point_state_1440", g_check, g_checkBare, "ms", 1.5, 3);
  bench::PrintFigure("track_check_point_state_propagations", count(g_checkProps), count(1441), "propagations", 1.0, 0);
  // Back to back on one memo over each on an empty one: below 1 when the memo saves work.
  bench::PrintFigure("track_three_queries_memo", g_warm, g_cold, "ms", 1.0, 3);
  bench::PrintFigure("track_three_queries_propagations", count(g_warmProps), count(g_coldProps), "propagations", 1.0, 0);
  return g_sink != 0 ? 0 : 1;
}
