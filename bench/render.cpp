// Frames on GL at 1920 x 1080: a UI of 500 images and 50 texts, and the 3D sphere scene with an
// orbit line, each against a baseline measured in the same run: one full-screen textured quad
// drawn through raw GL calls into the same target. Every sample ends with glFinish, so the
// driver's work counts. Also the UI frame with batching against the same frame without it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/Figures.h"
#include "engine/asset/Graphics.h"
#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/draw/Polylines.h"
#include "engine/gpu/Gl.h"
#include "engine/gpu/GlContext.h"
#include "engine/gpu/Program.h"
#include "engine/loop/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using Clock = std::chrono::steady_clock;
// Handed to PrintFigure for the UI and the sphere frame, both set against the raw quad; the
// batching figure passes 1.0 instead, as it compares two UI frames.
constexpr double kTarget = 10.0;

// Milliseconds per frame, appended by the benchmarks and read in main once they have all run. The
// library may call a benchmark function several times while it settles the iteration count, and
// the samples of every such call stay in these lists.
std::vector<double> g_uiMs, g_uiUnbatchedMs, g_sphereMs, g_quadMs;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Fills a gradient: red grows with x and green with y, so at w = 64 red goes from 0 to 63/64.
// Apply follows once, after the last pixel is set.
engine::Texture2D* Picture(int w, int h) {
  auto* t = engine::New<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, engine::Color(float(x) / w, float(y) / h, 0.5f, 1));
  t->Apply();
  return t;
}

// The camera sits 10 units back on z, outside both the sphere (radius 4) and the ring (radius
// about 6) that BuildSphere puts around the origin.
engine::Camera* MakeCamera() {
  auto* eye = engine::GameObject::Create("camera");
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->clearFlags = engine::CameraClearFlags::SolidColor;
  eye->transform()->SetPosition(engine::Vector3(0, 0, -10));
  return camera;
}

void BuildUi() {
  engine::Camera* camera = MakeCamera();
  auto* go = engine::GameObject::Create("Canvas");
  auto* canvas = go->AddComponent<engine::Canvas>();
  go->AddComponent<engine::CanvasScaler>();
  canvas->worldCamera = camera;
  engine::Texture2D* texture = Picture(64, 64);
  engine::Sprite* sprite = engine::Sprite::Create(texture, engine::Rect(0, 0, 64, 64), {0.5f, 0.5f});
  for (int i = 0; i < 500; ++i) {
    auto* rt = engine::GameObject::Create("image")->AddComponent<engine::RectTransform>();
    rt->SetParent(canvas->transform(), false);
    // 25 columns by 20 rows: i = 0 lands at (-912, -500) and i = 499 at (912, 450). At a size of
    // 70 x 44 on steps of 76 x 50, neighbours keep a gap of 6 and never overlap.
    rt->SetAnchoredPosition(engine::Vector2(float(i % 25) * 76 - 912, float(i / 25) * 50 - 500));
    rt->SetSizeDelta(engine::Vector2(70, 44));
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->sprite = sprite;
    // Green falls from 1 to 0.002 over the 500 images, so each has its own tint while all share
    // one sprite.
    image->color = engine::Color(1, 1 - float(i) / 500, 1, 1);
  }
  for (int i = 0; i < 50; ++i) {
    auto* rt = engine::GameObject::Create("text")->AddComponent<engine::RectTransform>();
    rt->SetParent(canvas->transform(), false);
    // 5 columns by 10 rows, from (-760, -480) to (760, 420), laid over the same area as the
    // images.
    rt->SetAnchoredPosition(engine::Vector2(float(i % 5) * 380 - 760, float(i / 5) * 100 - 480));
    rt->SetSizeDelta(engine::Vector2(370, 90));
    auto* text = rt->gameObject()->AddComponent<engine::Text>();
    text->fontSize = 28;
    // The number makes every string different, and the colour tag changes colour within one text.
    text->text = "卫星 satellite <color=#FFCC00>" + std::to_string(i) + "</color>";
  }
}

void BuildSphere() {
  MakeCamera();
  auto* material = engine::New<engine::Material>("Unlit/Texture");
  material->SetMainTexture(Picture(512, 256));
  auto* earth = engine::GameObject::Create("earth");
  engine::Mesh* sphere = engine::Mesh::CreateUVSphere(0.5f, 64, 48);
  earth->AddComponent<engine::MeshFilter>()->SetSharedMesh(sphere);
  earth->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  // The mesh radius of 0.5 times 8 gives a sphere of radius 4.
  earth->transform()->SetLocalScale(engine::Vector3(8, 8, 8));
  // Static because the source registered below reads it whenever a frame is drawn, after this
  // function has returned. It is cleared first since each run of the benchmark builds the scene
  // again and would otherwise add another 512 points.
  static std::vector<engine::Vector3> ring;
  ring.clear();
  for (int i = 0; i < 512; ++i) {
    // The angle stops one step short of a full turn; loop = true draws the closing segment, so the
    // first point isn't repeated. With y = sin(a) against z = 6 sin(a) the ring is slightly
    // tilted: a quarter turn gives (0, 1, 6).
    float a = float(i) / 512 * 6.2831853f;
    ring.push_back(engine::Vector3(std::cos(a) * 6, std::sin(a), std::sin(a) * 6));
  }
  engine::Polylines::AddSource([](const engine::Camera&, std::vector<engine::LineStrip>& out) {
    out.push_back({.points = ring, .colors = {engine::Color(1, 0.8f, 0, 1)}, .width = 3, .loop = true});
  });
}

void Frame(std::vector<double>& samples, benchmark::State& state) {
  engine::FrameRenderer::Render();  // warm: uploads, programs, glyphs
  // Waits out the warm-up work, which would otherwise be counted in the first sample.
  glFinish();
  for (auto _ : state) {
    auto start = Clock::now();
    engine::FrameRenderer::Render();
    glFinish();
    samples.push_back(MsSince(start));
  }
  state.counters["draw_calls"] = engine::FrameRenderer::lastDrawCalls();
}

void BM_UiFrame(benchmark::State& state) {
  engine::Engine engine;
  engine::Screen::SetResolution(1920, 1080);
  BuildUi();
  engine.RunFrame();
  // Set before Frame, so that its untimed warm-up already draws in the mode being measured.
  engine::FrameRenderer::SetBatching(true);
  Frame(g_uiMs, state);
}

void BM_UiFrameUnbatched(benchmark::State& state) {
  engine::Engine engine;
  engine::Screen::SetResolution(1920, 1080);
  BuildUi();
  engine.RunFrame();
  engine::FrameRenderer::SetBatching(false);
  Frame(g_uiUnbatchedMs, state);
  // The switch is static and outlives this engine; the sphere benchmark runs next and doesn't set
  // it itself.
  engine::FrameRenderer::SetBatching(true);
}

void BM_SphereFrame(benchmark::State& state) {
  engine::Engine engine;
  engine::Screen::SetResolution(1920, 1080);
  BuildSphere();
  engine.RunFrame();
  Frame(g_sphereMs, state);
}

// The baseline: a textured quad over the whole screen buffer with nothing but GL calls.
void BM_RawQuad(benchmark::State& state) {
  engine::Engine engine;
  engine::RenderTexture* screen = engine::Graphics::screenBuffer();
  // Without a context no raw GL call below may run, so the benchmark is skipped before the first
  // one.
  if (!screen->BeginDraw()) {
    state.SkipWithError("no GL context");
    return;
  }
  std::string error;
  engine::gpu::Program program = engine::gpu::Link(R"(#version 300 es
in vec4 _Vertex;
in vec2 _UV;
out vec2 uv;
void main() { gl_Position = _Vertex; uv = _UV; })",
                                                   R"(#version 300 es
precision mediump float;
uniform sampler2D tex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(tex, uv); })",
                                                   error);
  // Four vertices of x, y, u, v in strip order. The positions are already clip coordinates from -1
  // to 1, which the vertex shader passes through, so the quad covers the whole target.
  const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(engine::gpu::kPositionSlot);
  // A vertex is four floats, hence the stride of 16 bytes; the texture coordinates start after two
  // of them, at byte 8.
  glVertexAttribPointer(engine::gpu::kPositionSlot, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  glEnableVertexAttribArray(engine::gpu::kUvSlot);
  glVertexAttribPointer(engine::gpu::kUvSlot, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
  engine::Texture2D* texture = Picture(64, 64);
  // Fetched ahead of the loop, so that the samples hold only the draw itself.
  const GLuint name = texture->glTexture();
  screen->BeginDraw();
  for (auto _ : state) {
    auto start = Clock::now();
    glUseProgram(program.id);
    // The sampler uniform isn't set here; GL starts it at 0, which means texture unit 0.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    // GL's default minifying filter reads mipmap levels, while GL_LINEAR needs only the base
    // level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
    g_quadMs.push_back(MsSince(start));
  }
  glBindVertexArray(0);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  engine::gpu::Delete(program);
}

}  // namespace

// Benchmarks run in the order registered here, which the batching switch relies on.
BENCHMARK(BM_RawQuad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UiFrameUnbatched)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SphereFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Frame rate from the median frame time, so 16 ms gives 62.5; the lower bound keeps a zero
  // median from dividing by zero.
  auto fps = [](const std::vector<double>& ms) { return 1000.0 / std::max(1e-9, bench::Median(ms)); };
  std::printf("frames per second: ui %.1f, ui without batching %.1f, sphere %.1f, raw quad %.1f\n", fps(g_uiMs),
              fps(g_uiUnbatchedMs), fps(g_sphereMs), fps(g_quadMs));
  bench::PrintFigure("render_ui", g_uiMs, g_quadMs, "ms", kTarget, 2);
  bench::PrintFigure("render_sphere", g_sphereMs, g_quadMs, "ms", kTarget, 2);
  bench::PrintFigure("render_batching", g_uiMs, g_uiUnbatchedMs, "ms", 1.0, 2);
  return 0;
}
