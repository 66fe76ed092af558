// The image processing's costly steps, each next to a baseline doing the same work the plain way
// in the same run:
//   imaging_blur_1920x1080: BlurImage.SetBlurTexture of a 1920 x 1080 picture (N = 3, Downsample
//     0: crop pass, two steps down, two up, the final filter), against one pass of a plain 3 x 3
//     box filter over the same picture into a render texture of its size.
//   imaging_scaletexture_2048: Tools.ScaleTexture of a 2048 x 2048 picture to 1024 x 1024, against
//     a plain bilinear resize loop over the raw bytes into a new texture of the same size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/Figures.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Texture2D.h"
#include "engine/loop/Clock.h"
#include "engine/loop/Engine.h"
#include "engine/object/GameObject.h"
#include "imaging/BlurImage.h"
#include "imaging/MyScalableBlur.h"
#include "tools/Tools.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<double> g_blur, g_box, g_scale, g_resize;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

engine::Texture2D* Picture(int w, int h) {
  auto* tex = engine::New<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, false);
  std::vector<uint8_t>& px = tex->rawData();
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  return tex;
}

void BoxFilter(const engine::Texture2D& src, engine::RenderTexture& dst) {
  const int w = src.width(), h = src.height();
  const uint8_t* in = src.GetRawTextureData().data();
  uint8_t* out = dst.bytes();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          const int yy = std::min(std::max(y + dy, 0), h - 1);
          for (int dx = -1; dx <= 1; ++dx) {
            const int xx = std::min(std::max(x + dx, 0), w - 1);
            sum += in[(static_cast<size_t>(yy) * w + xx) * 4 + c];
          }
        }
        out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(sum / 9);
      }
    }
  }
}

engine::Texture2D* Resize(const engine::Texture2D& src, int tw, int th) {
  auto* dst = engine::New<engine::Texture2D>(tw, th, src.format(), false);
  const int w = src.width(), h = src.height();
  const uint8_t* in = src.GetRawTextureData().data();
  uint8_t* out = dst->rawData().data();
  for (int y = 0; y < th; ++y) {
    const float fy = static_cast<float>(y) / th * h - 0.5f;
    const int y0 = std::max(0, static_cast<int>(std::floor(fy))), y1 = std::min(h - 1, y0 + 1);
    const float ty = std::max(0.0f, fy - y0);
    for (int x = 0; x < tw; ++x) {
      const float fx = static_cast<float>(x) / tw * w - 0.5f;
      const int x0 = std::max(0, static_cast<int>(std::floor(fx))), x1 = std::min(w - 1, x0 + 1);
      const float tx = std::max(0.0f, fx - x0);
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int xx, int yy) { return static_cast<float>(in[(static_cast<size_t>(yy) * w + xx) * 4 + c]); };
        const float v = (at(x0, y0) * (1 - tx) + at(x1, y0) * tx) * (1 - ty) + (at(x0, y1) * (1 - tx) + at(x1, y1) * tx) * ty;
        out[(static_cast<size_t>(y) * tw + x) * 4 + c] = static_cast<uint8_t>(v + 0.5f);
      }
    }
  }
  dst->Apply();
  return dst;
}

void BM_Blur(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  vantaro::RegisterEfficientBlurShader();
  auto* image = engine::GameObject::Create("blur")->AddComponent<vantaro::BlurImage>();
  image->SetConfigValues({1.0f, 3, 8});
  engine::Texture2D* source = Picture(1920, 1080);
  engine::RenderTexture box(1920, 1080, 0);
  box.Create();
  for (auto _ : state) {
    // SetBlurTexture destroys what it is given: each round hands over a copy made outside the clock.
    auto* copy = engine::New<engine::Texture2D>(1920, 1080, engine::TextureFormat::RGBA32, false);
    copy->rawData() = source->GetRawTextureData();
    const auto a = Clock::now();
    image->SetBlurTexture(copy);
    const auto b = Clock::now();
    BoxFilter(*source, box);
    const auto c = Clock::now();
    benchmark::DoNotOptimize(box.bytes());
    g_blur.push_back(Ms(a, b));
    g_box.push_back(Ms(b, c));
  }
}

void BM_ScaleTexture(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  engine::Texture2D* source = Picture(2048, 2048);
  for (auto _ : state) {
    const auto a = Clock::now();
    engine::Texture2D* scaled = vantaro::Tools::ScaleTexture(*source, 1024, 1024);
    const auto b = Clock::now();
    engine::Texture2D* plain = Resize(*source, 1024, 1024);
    const auto c = Clock::now();
    engine::Object::DestroyImmediate(scaled);
    engine::Object::DestroyImmediate(plain);
    g_scale.push_back(Ms(a, b));
    g_resize.push_back(Ms(b, c));
  }
}

}  // namespace

BENCHMARK(BM_Blur)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleTexture)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::PrintFigure("imaging_blur_1920x1080", g_blur, g_box, "ms", 4.0, 1);
  bench::PrintFigure("imaging_scaletexture_2048", g_scale, g_resize, "ms", 3.0, 1);
}
