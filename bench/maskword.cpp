// The sensitive-word check on a 5,000-word list and 200-character texts, half of them holding a
// listed word and half not: the indexed check next to the word-by-word check in the same run.
// Figure maskword_speedup: checks per second of the indexed form over those of the plain form,
// the plain form done competently: the words folded once, before the clock starts, and each text
// folded once and searched for every word in turn with the same greedy search.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// The word-by-word check with the list folded once (masking text "*" taken out, upper case).
struct FoldedList {
  std::vector<std::u16string> words;

  explicit FoldedList(const std::vector<std::string>& list) {
    for (const std::string& entry : list) {
      std::string kept;
      for (char c : entry)
        if (c != '*') kept.push_back(c);
      std::u16string w = engine::utf16::ToUpperInvariant(engine::utf16::FromUtf8(kept));
      if (!w.empty()) words.push_back(std::move(w));
    }
  }
  // The greedy search: each character of the word at most `deep` characters after the last.
  static bool Find(std::u16string_view text, std::u16string_view word, long deep) {
    long pos = -1;
    for (size_t k = 0; k < word.size(); ++k) {
      const size_t found = text.find(word[k], static_cast<size_t>(pos + 1));
      if (found == std::u16string_view::npos) return false;
      if (k > 0 && static_cast<long>(found) - pos > deep + 1) return false;
      pos = static_cast<long>(found);
    }
    return true;
  }
  bool Check(const std::string& content) const {
    const std::u16string text = engine::utf16::ToUpperInvariant(engine::utf16::FromUtf8(content));
    for (const std::u16string& w : words)
      if (Find(text, w, 0)) return true;
    return false;
  }
};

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
  const FoldedList folded(d.words);
  // The same answers as the reference form, or the figure would compare different work.
  for (const std::string& t : d.texts)
    if (folded.Check(t) != vantaro::MaskWordMgr::FilterPlain(t, 0, true, false, "*")) {
      std::fprintf(stderr, "bench_maskword: the folded list answers differently\n");
      std::exit(1);
    }
  for (auto _ : state)
    g_plain.push_back(ChecksPerSecond(d, [&](const std::string& t) { return folded.Check(t); }));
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
