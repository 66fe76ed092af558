// The image processing's costly steps, each next to a baseline doing the same work the plain way
// in the same run:
//   imaging_blur_1920x1080: BlurImage.SetBlurTexture of a 1920 x 1080 picture (N = 3, Downsample
//     0: crop pass, two steps down, two up, the final filter), with glFinish before the clock
//     stops, against a separable box filter of the same radius (one texel each way) through the
//     same six passes at the same sizes, on the CPU. Both sides on one thread: the software
//     rasteriser's threads are pinned to 1 (LP_NUM_THREADS, set before the GL context exists).
//   imaging_scaletexture_2048: Tools.ScaleTexture of a 2048 x 2048 picture to 1024 x 1024, against
//     a plain bilinear resize loop over the raw bytes into a new texture of the same size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <vector>

#include "bench/Figures.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Texture2D.h"
#include "engine/gpu/Gl.h"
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

// One pass: `dst` (dw x dh) from `src` (sw x sh), each output pixel the mean of the 3 x 3 source
// texels around its centre, clamped at the edges; horizontally into a row buffer, then vertically.
void BoxPass(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh, std::vector<uint16_t>& rows) {
  std::vector<int> sx(static_cast<size_t>(dw) * 3);
  for (int x = 0; x < dw; ++x) {
    const int c = std::min(sw - 1, static_cast<int>((x + 0.5) * sw / dw));
    for (int k = 0; k < 3; ++k) sx[static_cast<size_t>(x) * 3 + k] = std::clamp(c - 1 + k, 0, sw - 1) * 4;
  }
  rows.assign(static_cast<size_t>(dw) * 4 * sh, 0);
  for (int y = 0; y < sh; ++y) {
    const uint8_t* in = src + static_cast<size_t>(y) * sw * 4;
    uint16_t* out = rows.data() + static_cast<size_t>(y) * dw * 4;
    for (int x = 0; x < dw; ++x) {
      const int* t = &sx[static_cast<size_t>(x) * 3];
      for (int ch = 0; ch < 4; ++ch) out[x * 4 + ch] = uint16_t(in[t[0] + ch] + in[t[1] + ch] + in[t[2] + ch]);
    }
  }
  for (int y = 0; y < dh; ++y) {
    const int c = std::min(sh - 1, static_cast<int>((y + 0.5) * sh / dh));
    const uint16_t* r0 = rows.data() + static_cast<size_t>(std::max(c - 1, 0)) * dw * 4;
    const uint16_t* r1 = rows.data() + static_cast<size_t>(c) * dw * 4;
    const uint16_t* r2 = rows.data() + static_cast<size_t>(std::min(c + 1, sh - 1)) * dw * 4;
    uint8_t* out = dst + static_cast<size_t>(y) * dw * 4;
    for (int i = 0; i < dw * 4; ++i) out[i] = static_cast<uint8_t>((r0[i] + r1[i] + r2[i]) / 9);
  }
}

// The blur's chain of passes at its sizes: to half size, quarter, eighth, back up, full size.
void BoxBlur(const engine::Texture2D& src, std::vector<uint8_t>& out) {
  const int w = src.width(), h = src.height();
  static std::vector<uint8_t> a, b;
  static std::vector<uint16_t> rows;
  const int sizes[][2] = {{w / 2, h / 2}, {w / 4, h / 4}, {w / 8, h / 8}, {w / 4, h / 4}, {w / 2, h / 2}, {w, h}};
  const uint8_t* from = src.GetRawTextureData().data();
  int fw = w, fh = h;
  for (int pass = 0; pass < 6; ++pass) {
    const int dw = sizes[pass][0], dh = sizes[pass][1];
    std::vector<uint8_t>& to = pass == 5 ? out : (pass % 2 == 0 ? a : b);
    to.resize(static_cast<size_t>(dw) * dh * 4);
    BoxPass(from, fw, fh, to.data(), dw, dh, rows);
    from = to.data();
    fw = dw;
    fh = dh;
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
  std::vector<uint8_t> box;
  for (auto _ : state) {
    // SetBlurTexture destroys what it is given: each round hands over a copy made outside the clock.
    auto* copy = engine::New<engine::Texture2D>(1920, 1080, engine::TextureFormat::RGBA32, false);
    copy->rawData() = source->GetRawTextureData();
    glFinish();
    const auto a = Clock::now();
    image->SetBlurTexture(copy);
    glFinish();
    const auto b = Clock::now();
    BoxBlur(*source, box);
    const auto c = Clock::now();
    benchmark::DoNotOptimize(box.data());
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
  // One rasteriser thread, as the baseline has; an explicit setting in the environment wins.
  setenv("LP_NUM_THREADS", "1", 0);
  std::printf("rasteriser threads (LP_NUM_THREADS): %s\n", std::getenv("LP_NUM_THREADS"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::PrintFigure("imaging_blur_1920x1080", g_blur, g_box, "ms", 4.0, 1);
  bench::PrintFigure("imaging_scaletexture_2048", g_scale, g_resize, "ms", 3.0, 1);
}
