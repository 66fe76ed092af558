// Decoding a 2048 x 2048 JPEG and PNG through Texture2D::LoadImage, against calling
// libjpeg-turbo and libpng directly in the same run. Target: within 1.2x of the direct calls.
// Also encoding a 1920 x 1080 screenshot of the demo (a golden picture scaled up) as screenshots are
// written (the fast setting) against the default setting.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/asset/Texture2D.h"
#include "engine/io/Files.h"
#include "bench/Figures.h"

namespace {

// Times image decoding and encoding done through Texture2D against a baseline, and prints the
// median of each side with their ratio. The pictures are built in memory first, so no decode
// sample contains file reading. Each benchmark function takes its own clock readings and appends
// them to global sample vectors, which main turns into figure lines once the benchmarks have run.
// The input globals must therefore be filled before the run starts, and any failure ends the
// process instead of leaving a partial figure.
constexpr int kSide = 2048;

std::vector<uint8_t> g_jpeg;
std::vector<uint8_t> g_png;
// Samples only accumulate: both registration rounds append to the same vectors, so a median covers
// both rounds.
std::vector<double> g_jpegTextureMs, g_jpegDirectMs, g_pngTextureMs, g_pngDirectMs, g_fastEncodeMs, g_encodeMs;
engine::Texture2D* g_screen = nullptr;

// Ends the process without unwinding the stack, so callers need no cleanup and may treat the
// checked condition as true afterwards.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bench_assets: %s\n", what);
  std::exit(1);
}

// A picture with smooth gradients and some grain, so both codecs work as on a photo.
void MakePictures() {
  auto* texture = engine::New<engine::Texture2D>(kSide, kSide, engine::TextureFormat::RGBA32, false);
  std::vector<engine::Color32> pixels(size_t(kSide) * kSide);
  // A fixed seed gives the same pixels in every run, which keeps the runs comparable.
  uint32_t seed = 12345;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The top four bits give 0 to 15, so the grain runs from -8 to 7. One value serves all three
      // colour channels of a pixel.
      int grain = int(seed >> 28) - 8;
      // The clamp matters at the edges: x = 2047 gives 254, and a grain of 7 makes 261, which
      // would wrap to 5 in a byte but is stored as 255.
      auto channel = [&](int v) { return uint8_t(std::clamp(v + grain, 0, 255)); };
      pixels[size_t(y) * kSide + x] = {channel(x * 255 / kSide), channel(y * 255 / kSide),
                                       channel(((x + y) / 8) % 256), uint8_t(255 - (x ^ y) % 64)};
    }
  texture->SetPixels32(pixels);
  g_png = texture->EncodeToPNG();
  g_jpeg = texture->EncodeToJPG(90);
  engine::Object::DestroyImmediate(texture);
  if (g_png.empty() || g_jpeg.empty()) Fail("cannot encode the test pictures");
}

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // The offset never passes the size, so this subtraction cannot wrap. png_error does not return:
  // it jumps to the setjmp in DecodePngDirect, and the copy below is skipped.
  if (reader->size - reader->offset < count) png_error(png, "read past the end");
  std::memcpy(out, reader->data + reader->offset, count);
  reader->offset += count;
}

// The classic libpng interface, straight into `pixels` (RGBA rows, top row first).
bool DecodePngDirect(const uint8_t* data, size_t size, uint8_t* pixels, png_bytep* rows) {
  MemoryReader reader{data, size, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) return false;
  // Every libpng error after this point lands here. The jump runs no destructors, so nothing below
  // may own memory through a C++ object.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // The caller's buffer and row table are sized for kSide, so a larger picture must be stopped
  // before any row is written.
  if (w != kSide || h != kSide) png_error(png, "unexpected size");
  // These conversions bring any PNG layout to four 8-bit channels, with 0xFF as alpha where the
  // picture has none. They must be set before png_read_update_info, and the row step of w * 4
  // bytes depends on them.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + size_t(y) * w * 4;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

double Ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_JpegTexture(benchmark::State& state) {
  auto* texture = engine::New<engine::Texture2D>(1, 1);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!texture->LoadImage(g_jpeg)) Fail("LoadImage failed on the JPEG");
    // The sample ends before the pixels are touched, so GetRawTextureData is not part of it.
    g_jpegTextureMs.push_back(Ms(start));
    benchmark::DoNotOptimize(texture->GetRawTextureData().data());
  }
  engine::Object::DestroyImmediate(texture);
}

void BM_JpegDirect(benchmark::State& state) {
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj, g_jpeg.data(), g_jpeg.size(), &w, &h, &subsampling, &colorspace) != 0)
      Fail("tjDecompressHeader3 failed");
    // Allocation is timed, as a caller needs a fresh buffer for each decode; release falls after
    // the sample. Plain new leaves the bytes unset, where make_unique would add the cost of
    // zeroing 12,582,912 of them.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(w) * size_t(h) * 3]);
    if (tjDecompress2(tj, g_jpeg.data(), g_jpeg.size(), pixels.get(), w, 0, h, TJPF_RGB, 0) != 0)
      Fail("tjDecompress2 failed");
    g_jpegDirectMs.push_back(Ms(start));
    benchmark::DoNotOptimize(pixels.get());
  }
  tjDestroy(tj);
}

void BM_PngTexture(benchmark::State& state) {
  auto* texture = engine::New<engine::Texture2D>(1, 1);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!texture->LoadImage(g_png)) Fail("LoadImage failed on the PNG");
    g_pngTextureMs.push_back(Ms(start));
    benchmark::DoNotOptimize(texture->GetRawTextureData().data());
  }
  engine::Object::DestroyImmediate(texture);
}

void BM_PngDirect(benchmark::State& state) {
  // The table is allocated once, outside the samples; its pointers are rewritten in each decode
  // because the pixel buffer is new each time.
  std::vector<png_bytep> rows(kSide);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(kSide) * kSide * 4]);
    if (!DecodePngDirect(g_png.data(), g_png.size(), pixels.get(), rows.data())) Fail("libpng failed");
    g_pngDirectMs.push_back(Ms(start));
    benchmark::DoNotOptimize(pixels.get());
  }
}

void LoadScreen() {
  const auto bytes = engine::fs::ReadBytes(VANTARO_BENCH_DIR "/../tests/fixtures/demo/menu.png");
  auto* small = engine::New<engine::Texture2D>(1, 1);
  if (!bytes || !small->LoadImage(*bytes)) Fail("cannot read the demo's menu picture");
  // The golden is at half size: each of its pixels becomes four, as the screen at 1920 x 1080.
  const int w = small->width(), h = small->height();
  const std::vector<engine::Color32> from = small->GetPixels32();
  std::vector<engine::Color32> pixels(size_t(w) * 2 * size_t(h) * 2);
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < 2 * w; ++x) pixels[size_t(y) * 2 * w + x] = from[size_t(y / 2) * w + x / 2];
  g_screen = engine::New<engine::Texture2D>(2 * w, 2 * h, engine::TextureFormat::RGBA32, false);
  g_screen->SetPixels32(pixels);
  engine::Object::DestroyImmediate(small);
}

double EncodeMs(bool fast) {
  const auto start = std::chrono::steady_clock::now();
  const std::vector<uint8_t> png = fast ? g_screen->EncodeToFastPNG() : g_screen->EncodeToPNG();
  benchmark::DoNotOptimize(png.data());
  // The elapsed time is computed before the encoded bytes are freed, so their release is not
  // counted.
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScreenshotEncode(benchmark::State& state) {
  for (auto _ : state) {
    // Both settings run in every iteration, so the time the library reports is their sum; only the
    // figure line separates them.
    g_fastEncodeMs.push_back(EncodeMs(true));
    g_encodeMs.push_back(EncodeMs(false));
  }
}

}  // namespace

int main(int argc, char** argv) {
  MakePictures();
  // Each pair alternates so that machine load drifts affect both sides alike.
  for (int round = 0; round < 2; ++round) {
    // This only registers; the runs follow in registration order. Two rounds give 20 samples per
    // side for JPEG and 10 for PNG.
    benchmark::RegisterBenchmark("assets/jpeg_2048_Texture2D_LoadImage", BM_JpegTexture)
        ->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
    benchmark::RegisterBenchmark("assets/jpeg_2048_tjDecompress2", BM_JpegDirect)
        ->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
    benchmark::RegisterBenchmark("assets/png_2048_Texture2D_LoadImage", BM_PngTexture)
        ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
    benchmark::RegisterBenchmark("assets/png_2048_libpng", BM_PngDirect)
        ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
  }
  LoadScreen();
  benchmark::RegisterBenchmark("assets/png_encode_1080p_screenshot", BM_ScreenshotEncode)
      ->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The ratio is the first median over the second: 24 ms against 20 ms prints 1.20. If a
  // command-line filter skips a benchmark, its median is 0, and an empty baseline prints ratio
  // 0.00.
  bench::PrintFigure("jpeg_decode", g_jpegTextureMs, g_jpegDirectMs, "ms", 1.2, 2);
  bench::PrintFigure("png_decode", g_pngTextureMs, g_pngDirectMs, "ms", 1.2, 2);
  bench::PrintFigure("png_screenshot_encode", g_fastEncodeMs, g_encodeMs, "ms", 0.5, 1);
  return 0;
}
