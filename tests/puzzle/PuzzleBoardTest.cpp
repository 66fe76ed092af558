#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "PuzzleFixture.h"
#include "engine/json/Json.h"

namespace puzzletest {
namespace {

using vantaro::kNoCell;

TEST_F(PuzzleScreen, LaysOutTheGridPiecesLinksAndTray) {
  Build();
  engine::Random::InitState(3);
  Init();
  EXPECT_FLOAT_EQ(manager->gridSize, 100.0f);
  EXPECT_EQ(manager->col, 4);
  EXPECT_EQ(manager->row, 7);
  ASSERT_EQ(manager->grids.size(), 28u);
  EXPECT_EQ(manager->grids.begin()->first, Vector2Int(0, 0));
  EXPECT_EQ(manager->grids.at({0, 0}), Vector2(50, 50));
  EXPECT_EQ(manager->grids.at({3, 6}), Vector2(350, 650));
  EXPECT_EQ(manager->links.size(), 45u);
  EXPECT_EQ(manager->links[0].item1, Vector2Int(0, 0));
  EXPECT_EQ(manager->links[0].item2, Vector2Int(1, 0));
  EXPECT_EQ(manager->links[1].item2, Vector2Int(0, 1));
  EXPECT_EQ(manager->puzzleDatas.size(), 28u);
  EXPECT_EQ(manager->curPuzzles.size(), 28u);
  EXPECT_GT(list->ShownItemCount(), 0);

  // The picture is turned a quarter turn clockwise: 64 x 112 becomes 112 x 64.
  ASSERT_NE(manager->mainTex.get(), nullptr);
  EXPECT_EQ(manager->mainTex->width(), 112);
  EXPECT_EQ(manager->mainTex->height(), 64);

  // The mask was scaled to the board (it was authored at half size): boxes of 140 reaching 20
  // units into the neighbours, so every pivot sits on the box centre.
  PuzzleItem* p = Piece({1, 2});
  EXPECT_EQ(p->data->imgSize, Vector2(140, 140));
  EXPECT_EQ(p->data->centerOffset, Vector2(0, 0));
  EXPECT_EQ(p->data->curPos, kNoCell);
  EXPECT_TRUE(p->data->isInPool);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(p->rectTrans->sizeDelta(), Vector2(140, 140));
  EXPECT_NEAR(p->data->rectUV.x, 80.0f / 400.0f, 1e-6);
  EXPECT_NEAR(p->data->rectUV.y, 180.0f / 700.0f, 1e-6);
  EXPECT_NEAR(p->data->rectUV.width, 140.0f / 400.0f, 1e-6);
  EXPECT_EQ(p->data->maskTex.get(), outlines[2 * 4 + 1]);
  // Its material copy carries the cut.
  engine::Material* m = p->img->material.get();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetTexture("_Alpha"), outlines[9]);
  EXPECT_NEAR(m->GetVector("_Tiling").x, 0.35f, 1e-6);
  EXPECT_NEAR(m->GetVector("_Offset").y, 180.0f / 700.0f, 1e-6);
  EXPECT_EQ(p->img->texture.get(), manager->mainTex.get());
}

TEST(PuzzleRotateTex, TurnsAQuarterClockwiseThroughACopy) {
  testsupport::Harness h;
  engine::Texture2D* src = Picture(3, 2);
  engine::RenderTexture* before = engine::RenderTexture::active();
  engine::Texture2D* out = PuzzleManager::RotateTex(src);
  EXPECT_EQ(engine::RenderTexture::active(), before);
  EXPECT_EQ(engine::RenderTexture::temporaryInUseCount(), 0);
  ASSERT_EQ(out->width(), 2);
  ASSERT_EQ(out->height(), 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(out->GetPixel(y, 3 - 1 - x), src->GetPixel(x, y)) << x << "," << y;
}

TEST_F(PuzzleScreen, WindowCutsTheMiddleHalfAndRotationOffStartsUnrotated) {
  Build();
  // A window text that is not one is an error for the caller and leaves the board untouched.
  EXPECT_THROW(manager->InitPuzzle(7, Picture(8, 8), std::string("{oops"), nullptr, nullptr, false),
               engine::json::JsonError);
  EXPECT_TRUE(manager->grids.empty());
  EXPECT_EQ(manager->mainTex.get(), nullptr);
  engine::Random::InitState(11);
  Init(false, std::string(R"({"leftDown":{"x":0.25,"y":0},"rightTop":{"x":0.75,"y":1}})"));
  EXPECT_FLOAT_EQ(manager->oriTexRect.x, 0.25f);
  EXPECT_FLOAT_EQ(manager->oriTexRect.width, 0.5f);
  EXPECT_FLOAT_EQ(manager->oriTexRect.height, 1.0f);
  const engine::Rect uv = Piece({1, 2})->data->rectUV;
  EXPECT_NEAR(uv.x, 0.25f + 0.2f * 0.5f, 1e-6);
  EXPECT_NEAR(uv.width, 0.35f * 0.5f, 1e-6);
  EXPECT_NEAR(uv.y, 180.0f / 700.0f, 1e-6);
  for (const auto& [cell, item] : manager->puzzles) EXPECT_EQ(item->data->rotation, 0);

  // A missing member reads as 0.
  EXPECT_EQ(manager->GetUVRect(Vector2(1, 1), Vector2(0, 0)).width, 0.5f);
}

// A mask layout short of outlines is refused before anything is laid out, so the same board lays
// out the puzzle once the layout is whole.
TEST_F(PuzzleScreen, MaskShortOfOutlinesIsRefusedBeforeLayingOut) {
  Build();
  const auto whole = mask->unites;
  const int children = board->childCount();
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* message;
  } cases[] = {
      {"two outlines fewer", [&] { mask->unites.resize(whole.size() - 2); }, "has 26 outlines for 4 x 7 cells"},
      {"an outline gone", [&] { mask->unites[5] = nullptr; }, "outline 5 of the mask layout is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mask->unites = whole;
    c.damage();
    try {
      Init();
      ADD_FAILURE() << "InitPuzzle laid out a board without every outline";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_TRUE(manager->grids.empty());
    EXPECT_TRUE(manager->puzzles.empty());
    EXPECT_TRUE(manager->puzzleDatas.empty());
    EXPECT_EQ(manager->mainTex.get(), nullptr);
    EXPECT_EQ(board->childCount(), children) << "no piece was made";
  }
  mask->unites = whole;
  Init();
  EXPECT_EQ(manager->puzzles.size(), 28u);
}

TEST_F(PuzzleScreen, RotationOnGivesRandomQuarterTurns) {
  Build();
  engine::Random::InitState(5);
  Init(true);
  int turned = 0;
  for (const auto& [cell, item] : manager->puzzles) {
    EXPECT_GE(item->data->rotation, 0);
    EXPECT_LE(item->data->rotation, 3);
    turned += item->data->rotation != 0;
    EXPECT_NEAR(item->img->transform()->localEulerAngles().z, item->data->rotation * 90.0f, 1e-3);
  }
  EXPECT_GT(turned, 0);
}

TEST_F(PuzzleScreen, NearestGridTiesGoLowerRowThenLeftAndFarDropsStillSnap) {
  Build();
  Init();
  struct Case {
    Vector2 at;
    Vector2Int cell;
  } cases[] = {
      {{100, 50}, {0, 0}},     // halfway between (0,0) and (1,0): the left one
      {{50, 100}, {0, 0}},     // halfway between rows: the lower one
      {{100, 100}, {0, 0}},    // four-way tie
      {{101, 50}, {1, 0}},
      {{-5000, 9000}, {0, 6}}, // far outside: still a cell
      {{5000, -300}, {3, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(manager->GetNearestGrid(c.at), c.cell) << c.at.x << "," << c.at.y;

  PuzzleItem* p = Piece({2, 2});
  p->data->isInPool = false;
  std::erase(manager->puzzleDatas, p->data);
  p->rectTrans->SetAnchoredPosition(Vector2(-3000, 4000));
  manager->OnPuzzleMove(p, false);
  Settle();
  EXPECT_EQ(p->data->curPos, Vector2Int(0, 6));
  EXPECT_EQ(p->rectTrans->anchoredPosition(), manager->grids.at({0, 6}));
  EXPECT_EQ(manager->curPuzzles.at({0, 6}).size(), 1u);
}

TEST(PuzzleRotateVector2, QuarterTurnsCounterClockwise) {
  const Vector2 v(2, 1);
  EXPECT_EQ(PuzzleManager::RotateVector2(v, 0), v);
  EXPECT_EQ(PuzzleManager::RotateVector2(v, 1), Vector2(-1, 2));
  EXPECT_EQ(PuzzleManager::RotateVector2(v, 2), Vector2(-2, -1));
  EXPECT_EQ(PuzzleManager::RotateVector2(v, 3), Vector2(1, -2));
  EXPECT_EQ(PuzzleManager::RotateVector2(v, 4), v);
  EXPECT_EQ(PuzzleManager::RotateVector2(v, -1), v);
}

TEST_F(PuzzleScreen, NeighboursJoinByRelativePlacementAndEqualRotationOnly) {
  Build();
  Init();
  // Right relative placement far from home, same rotation: they join.
  Drop(Piece({0, 0}), {2, 4});
  Drop(Piece({1, 0}), {3, 4});
  ASSERT_EQ(manager->completePuzzles.size(), 1u);
  EXPECT_EQ(Piece({0, 0})->cp, Piece({1, 0})->cp);

  // Right placement, different rotations: no join.
  Drop(Piece({0, 3}), {0, 1}, 1);
  Drop(Piece({0, 4}), {0, 2}, 0);
  EXPECT_EQ(Piece({0, 3})->cp, nullptr);
  EXPECT_EQ(Piece({0, 4})->cp, nullptr);

  // Turned a quarter: the piece above home lies to the left on the board.
  Drop(Piece({2, 1}), {2, 1}, 1);
  Drop(Piece({2, 2}), {1, 1}, 1);
  ASSERT_NE(Piece({2, 1})->cp, nullptr);
  EXPECT_EQ(Piece({2, 1})->cp, Piece({2, 2})->cp);
  EXPECT_EQ(manager->completePuzzles.size(), 2u);
}

TEST_F(PuzzleScreen, GroupsLockWhenHomeUnrotatedAndSpanningTheBoard) {
  Build();
  Init();
  // The bottom row one cell higher: joined but not home.
  for (int x = 0; x < 4; ++x) Drop(Piece({x, 0}), {x, 1});
  ASSERT_EQ(manager->completePuzzles.size(), 1u);
  auto group = manager->completePuzzles.front();
  EXPECT_EQ(group->items.size(), 4u);
  EXPECT_TRUE(group->hasleft && group->hasright && group->hasbotton && !group->hastop);
  EXPECT_FALSE(group->isComplete);
  // Moved home as a group: locked.
  PuzzleItem* ref = Piece({0, 0});
  ref->rectTrans->SetAnchoredPosition(manager->grids.at({0, 0}));
  manager->OnPuzzleMove(ref, true);
  Settle();
  EXPECT_TRUE(group->isComplete);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Piece({x, 0})->data->curPos, Vector2Int(x, 0));

  // Left and top only: never locks, even at home.
  Drop(Piece({0, 6}), {0, 6});
  Drop(Piece({1, 6}), {1, 6});
  auto corner = Piece({0, 6})->cp;
  ASSERT_NE(corner, nullptr);
  EXPECT_TRUE(corner->hasleft && corner->hastop && !corner->hasright);
  EXPECT_FALSE(corner->isComplete);

  // A locked piece ignores the pointer.
  PuzzleItem* locked = Piece({1, 0});
  pointer().Press(CellOnScreen({1, 0}));
  Step();
  EXPECT_FALSE(locked->isDraging);
  pointer().MoveTo(CellOnScreen({1, 3}));
  Step();
  pointer().Release();
  Step();
  Settle();
  EXPECT_EQ(locked->data->curPos, Vector2Int(1, 0));
  EXPECT_EQ(locked->rectTrans->parent(), board);
}

TEST_F(PuzzleScreen, AHalfTurnedHomeGroupDoesNotLockAndMergingALockedGroupLocks) {
  Build();
  Init();
  auto a = std::make_shared<vantaro::CompletePuzzle>();
  manager->completePuzzles.push_back(a);
  for (int y = 0; y < 7; ++y) {
    Drop(Piece({3, y}), {3, y});
  }
  ASSERT_EQ(manager->completePuzzles.size(), 2u);  // the empty one and the column
  std::erase(manager->completePuzzles, a);
  auto column = Piece({3, 0})->cp;
  EXPECT_TRUE(column->isComplete) << "a bottom-to-top span at home locks";
  // Half turn at home: rotation 2 keeps the pieces on their cells only for a 1-cell group, so use
  // a lone record check on CheckComplete instead.
  auto turned = std::make_shared<vantaro::CompletePuzzle>();
  turned->hasleft = turned->hasright = true;
  PuzzleItem* p = Piece({0, 0});
  Drop(p, {0, 0}, 2);
  turned->items.emplace_back(p);
  turned->CheckComplete();
  EXPECT_FALSE(turned->isComplete);

  auto open = std::make_shared<vantaro::CompletePuzzle>();
  open->Merge(*column);
  EXPECT_TRUE(open->isComplete);
  EXPECT_EQ(open->items.size(), 7u);
}

TEST_F(PuzzleScreen, GroupsHangingOffTheBoardKeepWouldBePositions) {
  Build();
  Init();
  Drop(Piece({0, 0}), {0, 0});
  Drop(Piece({1, 0}), {1, 0});
  Drop(Piece({2, 0}), {2, 0});
  auto group = Piece({0, 0})->cp;
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->items.size(), 3u);
  // The right-hand piece goes to the right edge: the other two hang off it... to the left they
  // stay on; move the left piece to the right edge so two hang off beyond it.
  PuzzleItem* left = Piece({0, 0});
  left->rectTrans->SetAnchoredPosition(manager->grids.at({3, 2}));
  manager->OnPuzzleMove(left, false);
  Settle();
  EXPECT_EQ(left->data->curPos, Vector2Int(3, 2));
  for (int x = 1; x <= 2; ++x) {
    PuzzleItem* m = Piece({x, 0});
    EXPECT_EQ(m->data->curPos, kNoCell);
    EXPECT_EQ(m->rectTrans->anchoredPosition(), manager->grids.at({3, 2}) + Vector2(100.0f * x, 0));
  }
  // Moving back brings them onto cells again.
  left->rectTrans->SetAnchoredPosition(manager->grids.at({0, 2}));
  manager->OnPuzzleMove(left, true);
  EXPECT_EQ(Piece({2, 0})->data->curPos, Vector2Int(2, 2));
  EXPECT_EQ(manager->curPuzzles.at({2, 2}).size(), 1u);
  EXPECT_EQ(manager->curPuzzles.at({1, 2}).front().get(), Piece({1, 0}));
}

TEST_F(PuzzleScreen, OneColumnCountsAsLeftOnly) {
  Build(1, 3);
  Init();
  for (int y = 0; y < 3; ++y) Drop(Piece({0, y}), {0, y});
  auto group = Piece({0, 0})->cp;
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->hasleft);
  EXPECT_FALSE(group->hasright);
  EXPECT_TRUE(group->isComplete) << "bottom to top";
  EXPECT_EQ(completions, 1);
}

TEST_F(PuzzleScreen, AOneByOneBoardIsNeverSolved) {
  Build(1, 1);
  Init();
  EXPECT_TRUE(manager->links.empty());
  Drop(Piece({0, 0}), {0, 0});
  EXPECT_TRUE(manager->completePuzzles.empty());
  EXPECT_FALSE(manager->isAllComplete);
  EXPECT_EQ(completions, 0);
}

TEST_F(PuzzleScreen, SolvingDeletesTheSaveEvenShiftedAndTurned) {
  Build(2, 2);
  Init();
  Drop(Piece({0, 0}), {1, 1}, 2);
  Drop(Piece({1, 0}), {0, 1}, 2);
  manager->SaveCurData();
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("PuzzleCacheData7"));
  Drop(Piece({0, 1}), {1, 0}, 2);
  EXPECT_EQ(completions, 0);
  Drop(Piece({1, 1}), {0, 0}, 2);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(manager->isAllComplete);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("PuzzleCacheData7"));
  engine().Pause(true);
  engine().Pause(false);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("PuzzleCacheData7")) << "a solved board never saves";
}

TEST(PuzzleSort, ToleratesAnInconsistentComparison) {
  for (int n : {0, 1, 2, 3, 17, 64, 300}) {
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = (i * 37) % 11;
    std::vector<int> sorted = v;
    // "After" both ways for every pair: any order is fine, losing or inventing elements is not.
    vantaro::SortTolerant(sorted, [](int, int) { return true; });
    std::sort(sorted.begin(), sorted.end());
    std::sort(v.begin(), v.end());
    EXPECT_EQ(sorted, v);
  }
  std::vector<int> v{5, 3, 9, 1, 1, 7};
  vantaro::SortTolerant(v, [](int a, int b) { return a > b; });
  EXPECT_EQ(v, (std::vector<int>{1, 1, 3, 5, 7, 9}));
}

TEST_F(PuzzleScreen, PieceOrderingNeverReportsEquality) {
  Build();
  Init();
  PuzzleItem* a = Piece({0, 0});
  PuzzleItem* b = Piece({1, 0});
  a->data->curPos = {2, 1};
  b->data->curPos = {1, 3};
  EXPECT_EQ(a->CompareTo(*b), 1);   // b's x is lower
  EXPECT_EQ(b->CompareTo(*a), 1);   // a's y is lower: both say "after"
  b->data->curPos = a->data->curPos;
  EXPECT_EQ(a->CompareTo(*b), -1);
}

}  // namespace
}  // namespace puzzletest
