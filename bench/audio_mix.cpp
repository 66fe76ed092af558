// Mixing 64 playing sources (32 mono, 32 stereo, decoded clips at 48 kHz, each at its own volume)
// for one second of 48 kHz stereo in blocks of 512 frames, on one thread, against a baseline: a
// plain float loop summing the same decoded samples at the same volumes into the same blocks. The
// mixer (voices, fades, loop and end checks) must stay within 1.5x of the baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/Figures.h"
#include "engine/audio/AudioMixer.h"

namespace {

constexpr int kRate = 48000;
constexpr int kSources = 64;
constexpr int kBlock = 512;
constexpr double kTarget = 1.5;

std::vector<double> g_mixUs;
std::vector<double> g_baselineUs;

using Clock = std::chrono::steady_clock;

struct Source {
  std::shared_ptr<std::vector<float>> samples;
  int channels;
  float volume;
};

// Two seconds of a tone per source, so one second of mixing never reaches an end.
std::vector<Source> MakeSources() {
  std::vector<Source> sources;
  for (int i = 0; i < kSources; ++i) {
    const int channels = i % 2 ? 2 : 1;
    auto samples = std::make_shared<std::vector<float>>(size_t(2 * kRate) * size_t(channels));
    for (size_t k = 0; k < samples->size(); ++k) (*samples)[k] = float(0.1 * std::sin(0.001 * double(k) * (i + 1)));
    sources.push_back({samples, channels, 0.2f + 0.01f * float(i)});
  }
  return sources;
}

void BM_Mixer(benchmark::State& state) {
  const std::vector<Source> sources = MakeSources();
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    engine::AudioMixer mixer(kRate);
    for (int i = 0; i < kSources; ++i) {
      engine::AudioCommand play;
      play.kind = engine::AudioCommand::Kind::Play;
      play.id = i + 1;
      play.clip.samples = sources[size_t(i)].samples;
      play.clip.frames = 2 * kRate;
      play.clip.channels = sources[size_t(i)].channels;
      play.clip.frequency = kRate;
      play.volume = sources[size_t(i)].volume;
      mixer.Apply(play);
    }
    const auto start = Clock::now();
    for (int done = 0; done < kRate; done += kBlock) {
      const int n = std::min(kBlock, kRate - done);
      mixer.Render(out.data(), n);
      benchmark::DoNotOptimize(out.data());
    }
    g_mixUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    benchmark::ClobberMemory();
  }
}

void BM_BaselineSum(benchmark::State& state) {
  const std::vector<Source> sources = MakeSources();
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int done = 0; done < kRate; done += kBlock) {
      const int n = std::min(kBlock, kRate - done);
      float* o = out.data();
      std::memset(o, 0, sizeof(float) * 2 * size_t(n));
      for (const Source& s : sources) {
        const float* __restrict src = s.samples->data() + size_t(done) * size_t(s.channels);
        const float v = s.volume;
        if (s.channels == 1) {
          for (int k = 0; k < n; ++k) {
            o[2 * k] += v * src[k];
            o[2 * k + 1] += v * src[k];
          }
        } else {
          for (int k = 0; k < 2 * n; ++k) o[k] += v * src[k];
        }
      }
      benchmark::DoNotOptimize(out.data());
    }
    g_baselineUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    benchmark::ClobberMemory();
  }
}

// Interleaved repetitions so that both see the same machine state.
BENCHMARK(BM_Mixer)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_BaselineSum)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::PrintFigure("audio_mix", g_mixUs, g_baselineUs, "us", kTarget, 0);
  return 0;
}
