// One frame of the engine with 10,000 behaviours whose Update is empty, against a baseline loop of
// 10,000 virtual calls through base pointers to separately allocated objects, measured in the same
// run. The frame must stay within 3x of the baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "bench/Figures.h"

namespace {

constexpr int kBehaviours = 10000;
constexpr double kTarget = 3.0;

std::vector<double> g_frameNs;
std::vector<double> g_baselineNs;

using Clock = std::chrono::steady_clock;

double NanosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

struct Idle final : engine::MonoBehaviour {
  void Update() override {}
};

void BM_EngineFrame(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < kBehaviours; ++i) engine::GameObject::Create("idle")->AddComponent<Idle>();
  engine.RunFrame();  // the Start calls
  for (auto _ : state) {
    auto start = Clock::now();
    engine.RunFrame();
    g_frameNs.push_back(NanosSince(start));
  }
  state.counters["behaviours"] = kBehaviours;
}

// Several overriders, chosen at run time, so the call cannot be devirtualised (not even
// speculatively): a real indirect call per element, as the engine makes.
struct Base {
  virtual ~Base() = default;
  virtual void Update() = 0;
};
struct A final : Base {
  void Update() override {}
};
struct B final : Base {
  int n = 0;
  void Update() override { benchmark::DoNotOptimize(n); }
};
struct C final : Base {
  void Update() override { benchmark::ClobberMemory(); }
};

void BM_BaselineVirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<Base>> owned;
  std::vector<Base*> items;
  volatile int opaque = 0;  // all instances are A, but the compiler cannot know
  const int kind = opaque;
  for (int i = 0; i < kBehaviours; ++i) {
    Base* p = kind == 0 ? static_cast<Base*>(new A) : kind == 1 ? static_cast<Base*>(new B) : new C;
    owned.emplace_back(p);
    items.push_back(p);
  }
  for (auto _ : state) {
    auto start = Clock::now();
    for (Base* p : items) p->Update();
    g_baselineNs.push_back(NanosSince(start));
  }
}

// Interleaved repetitions so that both see the same machine state.
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_BaselineVirtualCalls)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::PrintFigure("engine_frame", g_frameNs, g_baselineNs, "ns", kTarget, 0);
  return 0;
}
