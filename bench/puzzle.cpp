// The puzzle's costly steps, each next to a baseline doing the same work the plain way in the same
// run:
//   puzzle_checkcomplete_4x7, puzzle_checkcomplete_20x20: CheckComplete after a move with every
//     piece on the board (scattered, one per cell), against a bare scan of the same links and
//     pairs with the same placement test (no joining, sorting or depth order).
//   puzzle_rotatetex_2048: RotateTex of a 2048 x 2048 picture (render texture copy, read back,
//     quarter turn) against a plain loop copying the same pixels once into a new texture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/loop/Clock.h"
#include "engine/loop/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "puzzle/PuzzleComponents.h"
#include "puzzle/PuzzleItem.h"
#include "puzzle/PuzzleManager.h"
#include "puzzle/PuzzleMask.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector2Int;

std::vector<double> g_check[2], g_scan[2], g_rotate, g_copy;

RectTransform* Rect(const char* name, RectTransform* parent, Vector2 size, Vector2 anchor, Vector2 pivot) {
  auto* rt = GameObject::Create(name)->AddComponent<RectTransform>();
  if (parent) rt->SetParent(parent, false);
  rt->SetAnchorMin(anchor);
  rt->SetAnchorMax(anchor);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(size);
  return rt;
}

// A board of col x row cells of 100 with every piece on a cell in a scattered order.
vantaro::PuzzleManager* Board(int col, int row) {
  vantaro::RegisterPuzzleComponents();
  engine::RegisterUiComponents();
  auto* canvas = GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
  auto* board = Rect("board", canvas->rectTransform(), Vector2(col * 100.0f, row * 100.0f), {0.5f, 0.5f}, {0.5f, 0.5f});
  auto* pieceRt = Rect("piece", board, Vector2(100, 100), {0, 0}, {0.5f, 0.5f});
  auto* piece = pieceRt->gameObject()->AddComponent<vantaro::PuzzleItem>();
  piece->img = Rect("img", pieceRt, Vector2(100, 100), {0.5f, 0.5f}, {0.5f, 0.5f})->gameObject()->AddComponent<engine::RawImage>();
  pieceRt->gameObject()->SetActive(false);
  auto* maskRt = Rect("mask", canvas->rectTransform(), Vector2(col * 100.0f, row * 100.0f), {0.5f, 0.5f}, {0.5f, 0.5f});
  maskRt->gameObject()->SetActive(false);
  auto* mask = maskRt->gameObject()->AddComponent<vantaro::PuzzleMask>();
  mask->col = col;
  mask->row = row;
  auto* outline = engine::New<engine::Texture2D>(4, 4);
  for (int y = 0; y < row; ++y) {
    for (int x = 0; x < col; ++x) {
      auto* rt = Rect("unite", maskRt, Vector2(140, 140), {0, 0}, {0, 0});
      rt->SetAnchoredPosition(Vector2(x * 100.0f - 20, y * 100.0f - 20));
      auto* image = rt->gameObject()->AddComponent<engine::Image>();
      image->sprite = engine::Sprite::Create(outline, engine::Rect(0, 0, 4, 4), Vector2(0, 0));
      mask->unites.emplace_back(image);
    }
  }
  auto* manager = GameObject::Create("PuzzleManager")->AddComponent<vantaro::PuzzleManager>();
  manager->pm = mask;
  manager->puzzleBgTrans = board;
  manager->puzzleItem = piece;
  manager->InitPuzzle(1, engine::New<engine::Texture2D>(64, 64), std::nullopt, nullptr, nullptr, false);

  std::vector<Vector2Int> cells;
  for (const auto& [cell, centre] : manager->grids) cells.push_back(cell);
  std::mt19937 rng(7);
  std::shuffle(cells.begin(), cells.end(), rng);
  size_t i = 0;
  for (const auto& [home, item] : manager->puzzles) {
    item->data->isInPool = false;
    item->gameObject()->SetActive(true);
    item->rectTrans->SetAnchoredPosition(manager->grids.at(cells[i++]));
    manager->OnPuzzleMove(item.get(), true);
  }
  manager->puzzleDatas.clear();
  return manager;
}

// The bare scan: every link, every pair on its two cells, the placement test.
int Scan(vantaro::PuzzleManager& m) {
  int matches = 0;
  for (const vantaro::Link& link : m.links) {
    for (const auto& p1 : m.curPuzzles[link.item1]) {
      for (const auto& p2 : m.curPuzzles[link.item2]) {
        if (p1->cp && p1->cp == p2->cp) continue;
        if (p1->data->rotation != p2->data->rotation) continue;
        const Vector2 expected = vantaro::PuzzleManager::RotateVector2(
            Vector2(static_cast<float>(p1->data->oriPos.x - p2->data->oriPos.x),
                    static_cast<float>(p1->data->oriPos.y - p2->data->oriPos.y)),
            p1->data->rotation);
        const Vector2 actual(static_cast<float>(p1->data->curPos.x - p2->data->curPos.x),
                             static_cast<float>(p1->data->curPos.y - p2->data->curPos.y));
        matches += expected == actual ? 1 : 0;
      }
    }
  }
  return matches;
}

constexpr int kCalls = 200;

void CheckCompleteRun(benchmark::State& state, int which, int col, int row) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  vantaro::PuzzleManager* m = Board(col, row);
  vantaro::PuzzleItem* moved = m->puzzles.begin()->second.get();
  for (auto _ : state) {
    // The check a move ends with, on the board as the move left it.
    auto start = Clock::now();
    for (int i = 0; i < kCalls; ++i) m->CheckComplete(moved);
    g_check[which].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kCalls);
    start = Clock::now();
    int matches = 0;
    for (int i = 0; i < kCalls; ++i) matches += Scan(*m);
    benchmark::DoNotOptimize(matches);
    g_scan[which].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kCalls);
  }
}

void BM_CheckComplete4x7(benchmark::State& state) { CheckCompleteRun(state, 0, 4, 7); }
void BM_CheckComplete20x20(benchmark::State& state) { CheckCompleteRun(state, 1, 20, 20); }

void BM_RotateTex(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  constexpr int kSide = 2048;
  auto* picture = engine::New<engine::Texture2D>(kSide, kSide, engine::TextureFormat::RGBA32, false);
  std::mt19937 rng(3);
  for (uint8_t& b : picture->rawData()) b = static_cast<uint8_t>(rng());
  for (auto _ : state) {
    auto start = Clock::now();
    engine::Texture2D* turned = vantaro::PuzzleManager::RotateTex(picture);
    g_rotate.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    benchmark::DoNotOptimize(turned->GetRawTextureData().data());
    engine::Object::DestroyImmediate(turned);

    // The baseline makes its result new each time too, as RotateTex does.
    start = Clock::now();
    auto* copy = engine::New<engine::Texture2D>(kSide, kSide, engine::TextureFormat::RGBA32, false);
    const uint8_t* src = picture->GetRawTextureData().data();
    uint8_t* dst = copy->rawData().data();
    for (size_t i = 0; i < static_cast<size_t>(kSide) * kSide; ++i) std::memcpy(dst + i * 4, src + i * 4, 4);
    copy->Apply();
    benchmark::DoNotOptimize(dst);
    g_copy.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    engine::Object::DestroyImmediate(copy);
  }
}

BENCHMARK(BM_CheckComplete4x7)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckComplete20x20)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateTex)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::PrintFigure("puzzle_checkcomplete_4x7", g_check[0], g_scan[0], "us", 4.0, 2);
  bench::PrintFigure("puzzle_checkcomplete_20x20", g_check[1], g_scan[1], "us", 4.0, 1);
  bench::PrintFigure("puzzle_rotatetex_2048", g_rotate, g_copy, "ms", 8.0, 1);
  return 0;
}
