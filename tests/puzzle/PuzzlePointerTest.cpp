// The puzzle played with the scripted pointer through the event system.
#include <gtest/gtest.h>

#include "PuzzleFixture.h"

namespace puzzletest {
namespace {

using vantaro::kNoCell;

TEST_F(PuzzleScreen, PlayThroughOfAFourBySevenPuzzle) {
  Build();
  engine::Random::InitState(42);
  Init();
  manager->SaveCurData();
  ASSERT_TRUE(engine::PlayerPrefs::HasKey("PuzzleCacheData7"));
  EXPECT_EQ(engine::PlayerPrefs::GetString("PuzzleCacheData7"), R"({"ps":[]})");

  bool bottomRowLocked = false;
  size_t largestGroup = 0;
  for (int n = 0; n < 28; ++n) {
    ASSERT_EQ(manager->puzzleDatas.size(), static_cast<size_t>(28 - n));
    vantaro::PuzzleUIItem* ui = TrayItem(0);
    ASSERT_NE(ui, nullptr) << n;
    const Vector2Int home = ui->data->oriPos;
    PuzzleItem* piece = PullAndDrop(0, CellOnScreen(home));
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->gameObject()->activeSelf());
    EXPECT_FALSE(piece->data->isInPool);
    EXPECT_EQ(piece->data->curPos, home) << "piece " << n;
    EXPECT_EQ(piece->rectTrans->parent(), board);
    EXPECT_EQ(piece->rectTrans->anchoredPosition(), manager->grids.at(home));
    EXPECT_FALSE(piece->isDraging);
    for (const auto& g : manager->completePuzzles) {
      largestGroup = std::max(largestGroup, g->items.size());
      if (g->isComplete) bottomRowLocked = true;
    }
    if (n < 27) {
      EXPECT_EQ(completions, 0);
    }
  }
  EXPECT_TRUE(bottomRowLocked);
  EXPECT_EQ(largestGroup, 28u);
  ASSERT_EQ(manager->completePuzzles.size(), 1u);
  EXPECT_TRUE(manager->completePuzzles.front()->isComplete);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(manager->isAllComplete);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("PuzzleCacheData7"));
  EXPECT_EQ(list->ShownItemCount(), 0);

  // Locked: the pieces ignore the pointer from now on.
  PuzzleItem* p = Piece({1, 1});
  pointer().Press(CellOnScreen({1, 1}));
  Step();
  pointer().MoveTo(CellOnScreen({2, 3}));
  Step();
  pointer().Release();
  Step();
  Settle();
  EXPECT_EQ(p->data->curPos, Vector2Int(1, 1));
  EXPECT_EQ(completions, 1);
}

TEST_F(PuzzleScreen, PlayThroughWithRotationTapsEveryPieceUpright) {
  Build(3, 3);
  engine::Random::InitState(9);
  Init(true);
  int taps = 0;
  for (int n = 0; n < 9; ++n) {
    const Vector2Int home = TrayItem(0)->data->oriPos;
    PuzzleItem* piece = PullAndDrop(0, CellOnScreen(home));
    ASSERT_EQ(piece->data->curPos, home);
    while (piece->data->rotation != 0) {
      ASSERT_EQ(piece->cp, nullptr) << "a turned piece joins nobody at home";
      pointer().Press(CellOnScreen(home));
      Step();
      pointer().Release();
      Step();
      Settle();
      ++taps;
      ASSERT_LT(taps, 40);
    }
    EXPECT_EQ(piece->data->curPos, home);
  }
  EXPECT_GT(taps, 0);
  ASSERT_EQ(manager->completePuzzles.size(), 1u);
  EXPECT_EQ(manager->completePuzzles.front()->items.size(), 9u);
  EXPECT_TRUE(manager->completePuzzles.front()->isComplete);
  EXPECT_EQ(completions, 1);
}

TEST_F(PuzzleScreen, PressedPiecesFollowTheFingerAndTapsRotate) {
  Build();
  engine::Random::InitState(1);
  Init(true);
  const Vector2Int home = TrayItem(0)->data->oriPos;
  PuzzleItem* p = PullAndDrop(0, CellOnScreen({1, 3}));
  ASSERT_EQ(p->data->curPos, Vector2Int(1, 3));
  const int before = p->data->rotation;

  // A tap (under 10 pixels) turns it a quarter, in place.
  pointer().Press(CellOnScreen({1, 3}));
  Step();
  EXPECT_TRUE(p->isDraging);
  EXPECT_EQ(p->rectTrans->parent(), dragLayer);
  pointer().MoveTo(CellOnScreen({1, 3}) + Vector2(6, 0));
  Step();
  pointer().Release();
  Step();
  Settle();
  EXPECT_EQ(p->data->rotation, (before + 1) % 4);
  EXPECT_EQ(p->data->curPos, Vector2Int(1, 3));
  EXPECT_NEAR(p->img->transform()->localEulerAngles().z, ((before + 1) % 4) * 90.0f, 1e-3);

  // A release 10 pixels or more away snaps instead, to the nearest cell; while held the piece
  // follows the finger.
  const Vector3 start = p->rectTrans->position();
  pointer().Press(CellOnScreen({1, 3}));
  Step();
  pointer().MoveTo(CellOnScreen({1, 3}) + Vector2(70, 0));
  Step();
  EXPECT_NEAR(p->rectTrans->position().x - start.x, 70.0f, 1e-3);
  pointer().MoveTo(CellOnScreen({1, 3}) + Vector2(60, 0));
  Step();
  pointer().Release();
  Step();
  Settle();
  EXPECT_EQ(p->data->rotation, (before + 1) % 4);
  EXPECT_EQ(p->data->curPos, Vector2Int(2, 3));
  EXPECT_EQ(p->rectTrans->parent(), board);
  (void)home;
}

TEST_F(PuzzleScreen, WithRotationOffATapSnaps) {
  Build();
  Init(false);
  PuzzleItem* p = PullAndDrop(0, CellOnScreen({2, 2}) + Vector2(30, 0));
  ASSERT_EQ(p->data->curPos, Vector2Int(2, 2));
  pointer().Press(CellOnScreen({2, 2}) + Vector2(40, 0));
  Step();
  pointer().Release();
  Step();
  Settle();
  EXPECT_EQ(p->data->rotation, 0);
  EXPECT_EQ(p->data->curPos, Vector2Int(2, 2));
  EXPECT_EQ(p->rectTrans->anchoredPosition(), manager->grids.at({2, 2}));
}

TEST_F(PuzzleScreen, TrayItemsScrollSidewaysCarryVerticallyAndSlideBack) {
  Build();
  Init();
  vantaro::PuzzleUIItem* ui = TrayItem(1);
  ASSERT_NE(ui, nullptr);
  const Vector2 slot = ui->rectTrans->anchoredPosition();
  const Vector2 start = Centre(ui->rectTrans.get());

  // Slow movements leave it undecided.
  pointer().Press(start);
  Step();
  pointer().MoveTo(start + Vector2(4, 8));
  Step();
  pointer().MoveTo(start + Vector2(8, 16));
  Step();
  EXPECT_EQ(ui->dragMode, 0);
  // More than 5 sideways in one frame: the tray scrolls under the finger.
  const float before = content->anchoredPosition().x;
  pointer().MoveTo(start + Vector2(-40, 16));
  Step();
  EXPECT_EQ(ui->dragMode, 1);
  pointer().MoveTo(start + Vector2(-140, 16));
  Step();
  EXPECT_LT(content->anchoredPosition().x, before);
  pointer().Release();
  Step();
  EXPECT_EQ(ui->dragMode, 0);
  EXPECT_FALSE(ui->isDraging);
  Settle();

  // Carried up and released inside the tray: it slides back into its slot.
  ui = TrayItem(3);
  ASSERT_NE(ui, nullptr);
  const Vector2 slot3 = ui->rectTrans->anchoredPosition();
  const Vector2 at = Centre(ui->rectTrans.get());
  pointer().Press(at);
  Step();
  pointer().MoveTo(at + Vector2(2, 20));
  Step();
  EXPECT_EQ(ui->dragMode, 2);
  pointer().MoveTo(at + Vector2(30, 40));
  Step();
  // (The list view keeps its items' places along the list; across it the item follows.)
  EXPECT_NEAR(ui->rectTrans->anchoredPosition().y - slot3.y, 40.0f, 1e-3);
  pointer().Release();
  Step();
  EXPECT_EQ(ui->dragMode, 0);
  Step(0.1);
  Step();
  EXPECT_EQ(ui->rectTrans->anchoredPosition(), slot3);
  EXPECT_EQ(manager->puzzleDatas.size(), 28u);
  (void)slot;
}

TEST_F(PuzzleScreen, PiecesLeaveTheTrayUnderTheFingerAndComeBackAtTheDropIndex) {
  Build();
  Init();
  ASSERT_GE(list->ShownItemCount(), 4);
  vantaro::PuzzleUIItem* ui = TrayItem(2);
  const vantaro::PuzzleDataPtr record = ui->data;
  const Vector2 at = Centre(ui->rectTrans.get()) + Vector2(20, -30);  // held off centre
  pointer().Press(at);
  Step();
  pointer().MoveTo(at + Vector2(0, 30));
  Step();
  pointer().MoveTo(Vector2(at.x, 300));
  Step();
  PuzzleItem* piece = Piece(record->oriPos);
  ASSERT_TRUE(piece->isDraging);
  EXPECT_FALSE(record->isInPool);
  EXPECT_EQ(manager->puzzleDatas.size(), 27u);
  EXPECT_EQ(piece->rectTrans->parent(), dragLayer);
  // The grab point stays under the finger: (20, -30) from the centre of the 180 tray item is
  // the same fraction of the 140 piece.
  const Vector2 grab = Vector2(0.5f + 20.0f / 180.0f, 0.5f - 30.0f / 180.0f);
  const auto corners = piece->rectTrans->GetWorldCorners();
  const Vector2 held = static_cast<Vector2>(corners[0]) + Vector2::Scale(grab, Vector2(140, 140));
  EXPECT_NEAR(held.x, at.x, 1e-2);
  EXPECT_NEAR(held.y, 300.0f, 1e-2);
  EXPECT_TRUE(piece->shadow->gameObject()->activeSelf());

  // Back over the tray, left of every shown item: index 0, and the tray item there carries on.
  pointer().MoveTo(Vector2(2, 100));
  Step();
  EXPECT_FALSE(piece->gameObject()->activeSelf());
  EXPECT_FALSE(piece->shadow->gameObject()->activeSelf());
  EXPECT_TRUE(record->isInPool);
  EXPECT_EQ(record->curPos, kNoCell);
  ASSERT_EQ(manager->puzzleDatas.size(), 28u);
  EXPECT_EQ(manager->puzzleDatas[0], record);
  vantaro::PuzzleUIItem* carrier = TrayItem(0);
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->data, record);
  EXPECT_EQ(carrier->dragMode, 2);
  pointer().Release();
  Step();
  Settle();
  EXPECT_EQ(carrier->rectTrans->anchoredPosition().x, 0.0f);
  EXPECT_EQ(carrier->dragMode, 0);

  // Pulled out again and dropped between items: the index of the nearest item on its left.
  ui = TrayItem(0);
  const Vector2 a = Centre(ui->rectTrans.get());
  pointer().Press(a);
  Step();
  pointer().MoveTo(a + Vector2(0, 30));
  Step();
  pointer().MoveTo(Vector2(a.x, 300));
  Step();
  ASSERT_TRUE(Piece(record->oriPos)->isDraging);
  // Items sit every 200 from the content's left edge: x = 650 lies over item 3 (600..780).
  pointer().MoveTo(Vector2(650, 100));
  Step();
  ASSERT_EQ(manager->puzzleDatas.size(), 28u);
  EXPECT_EQ(manager->puzzleDatas[3], record);
  pointer().Release();
  Step();
  Settle();
}

// At a low frame rate the finger can leave the tray and lift within one frame: the piece handed
// over in that frame is dropped, not left hanging under a finger that is gone. The same for a
// board piece handed back to the tray.
TEST_F(PuzzleScreen, APieceHandedOverInTheFrameTheFingerLiftsIsDropped) {
  Build();
  Init();
  vantaro::PuzzleUIItem* ui = TrayItem(0);
  const vantaro::PuzzleDataPtr record = ui->data;
  const Vector2 start = Centre(ui->rectTrans.get());
  pointer().Press(start);
  Step();
  pointer().MoveTo(start + Vector2(0, 30));
  Step();
  pointer().MoveTo(CellOnScreen(record->oriPos));
  pointer().Release();
  Step();
  Settle();
  PuzzleItem* piece = Piece(record->oriPos);
  EXPECT_FALSE(record->isInPool);
  EXPECT_FALSE(piece->isDraging);
  EXPECT_EQ(record->curPos, record->oriPos);
  EXPECT_FALSE(piece->shadow->gameObject()->activeSelf());

  // Pressed on the board and flicked back into the tray in one frame: carried by a tray item that
  // must let go as well.
  pointer().Press(CellOnScreen(record->oriPos));
  Step();
  pointer().MoveTo(CellOnScreen(record->oriPos) + Vector2(0, 20));
  Step();
  pointer().MoveTo(Vector2(2, 100));
  pointer().Release();
  Step();
  Settle();
  EXPECT_TRUE(record->isInPool);
  for (int i = 0; i < list->ShownItemCount(); ++i) {
    vantaro::PuzzleUIItem* item = TrayItem(i);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isDraging) << i;
    EXPECT_EQ(item->dragMode, 0) << i;
  }
}

TEST_F(PuzzleScreen, AGroupedPieceDraggedOverTheTrayStaysOnTheBoard) {
  Build();
  Init();
  Drop(Piece({0, 0}), {1, 2});
  Drop(Piece({1, 0}), {2, 2});
  ASSERT_NE(Piece({0, 0})->cp, nullptr);
  pointer().Press(CellOnScreen({1, 2}));
  Step();
  EXPECT_TRUE(Piece({0, 0})->isDraging);
  EXPECT_TRUE(Piece({1, 0})->isDraging);
  EXPECT_TRUE(Piece({1, 0})->isWithOther);
  pointer().MoveTo(CellOnScreen({1, 2}) + Vector2(0, -30));
  Step();
  pointer().MoveTo(Vector2(CellOnScreen({1, 2}).x, 100));  // over the tray
  Step();
  EXPECT_TRUE(Piece({0, 0})->gameObject()->activeSelf());
  pointer().Release();
  Step();
  Settle();
  EXPECT_FALSE(Piece({0, 0})->data->isInPool);
  EXPECT_EQ(manager->puzzleDatas.size(), 26u);
  // Both snapped together: the held one to the nearest cell, the other beside it.
  const Vector2Int c = Piece({0, 0})->data->curPos;
  EXPECT_EQ(c, Vector2Int(1, 0));
  EXPECT_EQ(Piece({1, 0})->data->curPos, Vector2Int(2, 0));
  EXPECT_EQ(Piece({0, 0})->rectTrans->parent(), board);
  EXPECT_EQ(Piece({1, 0})->rectTrans->parent(), board);
}

}  // namespace
}  // namespace puzzletest
