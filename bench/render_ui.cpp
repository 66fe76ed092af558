// A frame of 10,000 UI objects on GL at 1920 x 1080, drawn by the renderer's kept lists, against
// the same frame drawn by the full walk (every object's components looked at by type, every
// rectangle and matrix found through its parents, every MeshRenderer found by searching the
// scenes), measured in the same run, the two taking turns. The scene: two canvases on one UI
// camera, fifty panels (some masked, mirrored or faded by a group), each with a header strip,
// 159 small images and 39 short texts, plus a 3D camera drawing one small mesh.
//
// The figure is the main thread's own processor time per frame (its thread clock, read after
// glFinish, so the driver's work on the main thread counts): the software rasteriser draws on a
// thread of its own (LP_NUM_THREADS=1, set before the GL context exists) standing in for the
// GPU, and its share is the same for both ways. The wall-clock times, rasteriser included, are
// printed beside it. The kept lists also keep each graphic's quads and a vertex buffer per canvas
// (made again only for what changed); the full walk streams every quad every frame, as before.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "engine/asset/Material.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/effects/UIMirror.h"
#include "engine/gpu/Gl.h"
#include "engine/loop/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTarget = 0.4;
constexpr int kPanelsPerCanvas = 25;
constexpr int kImagesPerPanel = 159;
constexpr int kTextsPerPanel = 39;

std::vector<double> g_listsMs, g_walkMs, g_listsCpuMs, g_walkCpuMs, g_rebuiltMs, g_rebuiltCpuMs;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
int g_objects = 0;

engine::RectTransform* Box(engine::Transform* parent, const std::string& name, engine::Vector2 at,
                           engine::Vector2 size) {
  auto* rt = engine::GameObject::Create(name)->AddComponent<engine::RectTransform>();
  rt->SetParent(parent, false);
  rt->SetAnchoredPosition(at);
  rt->SetSizeDelta(size);
  ++g_objects;
  return rt;
}

void BuildScene() {
  g_objects = 0;
  auto* eye3d = engine::GameObject::Create("camera 3d");
  auto* camera3d = eye3d->AddComponent<engine::Camera>();
  camera3d->clearFlags = engine::CameraClearFlags::SolidColor;
  camera3d->depth = 0;
  eye3d->transform()->SetPosition(engine::Vector3(0, 0, -10));
  auto* earth = engine::GameObject::Create("earth");
  earth->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Mesh::CreateUVSphere(0.5f, 16, 12));
  earth->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::New<engine::Material>("Unlit/Texture"));

  auto* eyeUi = engine::GameObject::Create("camera ui");
  auto* cameraUi = eyeUi->AddComponent<engine::Camera>();
  cameraUi->clearFlags = engine::CameraClearFlags::Depth;
  cameraUi->depth = 1;
  eyeUi->transform()->SetPosition(engine::Vector3(0, 0, -10));
  cameraUi->cullingMask = 1 << 5;
  camera3d->cullingMask = 1;

  auto* texture = engine::New<engine::Texture2D>(8, 8, engine::TextureFormat::RGBA32, false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) texture->SetPixel(x, y, engine::Color(x / 8.0f, y / 8.0f, 0.5f, 1));
  texture->Apply();
  engine::Sprite* sprite = engine::Sprite::Create(texture, engine::Rect(0, 0, 8, 8), {0.5f, 0.5f});

  for (int c = 0; c < 2; ++c) {
    auto* go = engine::GameObject::Create("Canvas " + std::to_string(c));
    go->SetLayer(5);
    auto* canvas = go->AddComponent<engine::Canvas>();
    go->AddComponent<engine::CanvasScaler>();
    canvas->worldCamera = cameraUi;
    canvas->sortingOrder = c;
    for (int p = 0; p < kPanelsPerCanvas; ++p) {
      const int n = c * kPanelsPerCanvas + p;
      engine::RectTransform* panel =
          Box(canvas->transform(), "panel", {float(p % 5) * 384 - 768 + c * 8, float(p / 5) * 216 - 432},
              {376, 208});
      // A header strip, not a full background: the figure is about the main thread's work, so
      // the rasteriser's share of the frame is kept small.
      auto* back = Box(panel, "header", {0, 98}, {376, 12})->gameObject()->AddComponent<engine::Image>();
      back->color = engine::Color(0.1f, 0.1f, 0.2f + 0.01f * n, 0.6f);
      if (n % 4 == 1) panel->gameObject()->AddComponent<engine::RectMask2D>();
      if (n % 5 == 2) panel->gameObject()->AddComponent<engine::UIMirror>()->horizontal = true;
      if (n % 7 == 3) panel->gameObject()->AddComponent<engine::CanvasGroup>()->alpha = 0.8f;
      for (int i = 0; i < kImagesPerPanel; ++i) {
        auto* rt = Box(panel, "icon", {float(i % 20) * 19 - 180, float(i / 20) * 19 - 90}, {8, 8});
        auto* image = rt->gameObject()->AddComponent<engine::Image>();
        image->sprite = sprite;
        image->color = engine::Color(1, 1 - float(i) / kImagesPerPanel, 1, 1);
      }
      for (int i = 0; i < kTextsPerPanel; ++i) {
        auto* rt = Box(panel, "label", {float(i % 8) * 46 - 160, float(i / 8) * 40 - 80}, {44, 20});
        auto* text = rt->gameObject()->AddComponent<engine::Text>();
        text->fontSize = 10;
        text->text = std::to_string(n * 100 + i);
      }
    }
  }
}

enum class Way { KeptLists, FullWalk, ListsMadeEveryFrame };

void Frames(Way way, std::vector<double>& samples, std::vector<double>& cpu, benchmark::State& state) {
  engine::FrameRenderer::SetFullWalk(way == Way::FullWalk);
  engine::GameObject* changing = engine::GameObject::Create("changing");
  engine::FrameRenderer::Render();  // warm: uploads, programs, glyphs, layouts, lists
  glFinish();
  for (auto _ : state) {
    // The worst case of the kept lists: a component comes and goes before every frame, so every
    // list is made again (outside the clock, only the drawing is timed).
    if (way == Way::ListsMadeEveryFrame)
      engine::Object::DestroyImmediate(changing->AddComponent<engine::CanvasGroup>());
    const double cpuStart = ThreadCpuMs();
    auto start = Clock::now();
    engine::FrameRenderer::Render();
    glFinish();
    samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    cpu.push_back(ThreadCpuMs() - cpuStart);
  }
  engine::Object::DestroyImmediate(changing);
  state.counters["draw_calls"] = engine::FrameRenderer::lastDrawCalls();
  state.counters["objects"] = g_objects;
  engine::FrameRenderer::SetFullWalk(false);
}

// Both ways take turns on the same scene, so that drift of the shared machine hits both.
void BM_Ui10000(benchmark::State& state) {
  engine::Engine engine;
  engine::Screen::SetResolution(1920, 1080);
  BuildScene();
  engine.RunFrame();
  const auto way = static_cast<Way>(state.range(0));
  if (way == Way::FullWalk) Frames(way, g_walkMs, g_walkCpuMs, state);
  if (way == Way::KeptLists) Frames(way, g_listsMs, g_listsCpuMs, state);
  if (way == Way::ListsMadeEveryFrame) Frames(way, g_rebuiltMs, g_rebuiltCpuMs, state);
}

}  // namespace

// 0: kept lists, 1: full walk, 2: kept lists made again every frame.
BENCHMARK(BM_Ui10000)
    ->ArgName("way")
    ->Arg(1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "1", 0);
  std::printf("rasteriser threads (LP_NUM_THREADS): %s\n", std::getenv("LP_NUM_THREADS"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("wall-clock ms per frame, rasteriser included: kept lists %.2f, full walk %.2f, ratio %.2f\n",
              bench::Median(g_listsMs), bench::Median(g_walkMs),
              bench::Median(g_listsMs) / std::max(1e-9, bench::Median(g_walkMs)));
  std::printf("lists made again every frame: main-thread %.2f ms, wall-clock %.2f ms\n", bench::Median(g_rebuiltCpuMs),
              bench::Median(g_rebuiltMs));
  bench::PrintFigure("render_ui_10000", g_listsCpuMs, g_walkCpuMs, "main-thread ms per frame", kTarget, 2);
  return 0;
}
