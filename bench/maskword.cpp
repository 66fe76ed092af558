// The sensitive-word check on a 5,000-word list and 200-character texts, half of them holding a
// listed word and half not: the indexed check next to the word-by-word check in the same run.
// Figure maskword_speedup: checks per second of the indexed form over those of the plain form.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "core/GameLaunch.h"
#include "core/MaskWordMgr.h"
#include "engine/loop/Clock.h"
#include "engine/loop/Engine.h"
#include "engine/text/Utf16.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWords = 5000;
constexpr int kTexts = 200;
constexpr int kTextLength = 200;

std::vector<double> g_fast;
std::vector<double> g_plain;

// Characters from the common CJK block plus a few Latin letters, as typed texts hold.
std::string RandomChar(std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, 3099);
  const int k = pick(rng);
  const char16_t c = k < 3000 ? static_cast<char16_t>(0x4E00 + k) : static_cast<char16_t>(u'a' + (k - 3000) % 26);
  return engine::utf16::ToUtf8(std::u16string(1, c));
}

struct Data {
  std::vector<std::string> words;
  std::vector<std::string> texts;
};

Data Make() {
  std::mt19937 rng(2024);
  Data d;
  for (int i = 0; i < kWords; ++i) {
    std::string w;
    const int n = 2 + static_cast<int>(rng() % 3);
    for (int k = 0; k < n; ++k) w += RandomChar(rng);
    d.words.push_back(w);
  }
  vantaro::MaskWordMgr::SetFilters(d.words);
  while (static_cast<int>(d.texts.size()) < kTexts) {
    std::string t;
    for (int k = 0; k < kTextLength; ++k) t += RandomChar(rng);
    if (vantaro::MaskWordMgr::FilterPlain(t, 0, true, false, "*")) continue;  // keep clean texts clean
    if (d.texts.size() % 2 == 1) {
      // Half hold a listed word, somewhere in the middle.
      const std::u16string units = engine::utf16::FromUtf8(t);
      const size_t at = rng() % (units.size() - 10);
      t = engine::utf16::ToUtf8(units.substr(0, at)) + d.words[rng() % d.words.size()] +
          engine::utf16::ToUtf8(units.substr(at + 4));
    }
    d.texts.push_back(t);
  }
  return d;
}

template <class F>
double ChecksPerSecond(const Data& d, F check) {
  const auto start = Clock::now();
  int hits = 0;
  for (const std::string& t : d.texts) hits += check(t) ? 1 : 0;
  benchmark::DoNotOptimize(hits);
  return d.texts.size() / std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_Indexed(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  vantaro::GameLaunch::Instance()->isNeedMaskWord = true;
  const Data d = Make();
  vantaro::MaskWordMgr::filter("warm", 0, true, false, "*");  // builds the index once
  for (auto _ : state)
    g_fast.push_back(ChecksPerSecond(d, [](const std::string& t) {
      return vantaro::MaskWordMgr::filter(t, 0, true, false, "*");
    }));
}

void BM_Plain(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  vantaro::GameLaunch::Instance()->isNeedMaskWord = true;
  const Data d = Make();
  for (auto _ : state)
    g_plain.push_back(ChecksPerSecond(d, [](const std::string& t) {
      return vantaro::MaskWordMgr::FilterPlain(t, 0, true, false, "*");
    }));
}

BENCHMARK(BM_Indexed)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::PrintFigure("maskword_speedup", g_fast, g_plain, "checks/s", 3.0, 0);
  return 0;
}
