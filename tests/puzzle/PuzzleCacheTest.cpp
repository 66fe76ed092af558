// Saved progress: the stored JSON text and its restore.
#include <gtest/gtest.h>

#include "PuzzleFixture.h"

namespace puzzletest {
namespace {

using vantaro::kNoCell;

constexpr const char* kKey = "PuzzleCacheData7";

TEST_F(PuzzleScreen, SavesGroupsThenLoosePiecesAsCompactJsonOnPause) {
  Build();
  Init();
  // A group of two, its left member hanging off the left edge: saved through the one on a cell.
  Drop(Piece({0, 0}), {0, 3});
  Drop(Piece({1, 0}), {1, 3});
  PuzzleItem* right = Piece({1, 0});
  right->rectTrans->SetAnchoredPosition(manager->grids.at({0, 5}));
  manager->OnPuzzleMove(right, true);
  ASSERT_EQ(Piece({0, 0})->data->curPos, kNoCell);
  // A loose piece, turned.
  Drop(Piece({3, 6}), {2, 1}, 3);
  // A piece being pulled out of the tray (on no cell) is left out.
  PuzzleItem* pulled = Piece({2, 2});
  pulled->data->isInPool = false;

  engine().Pause(true);
  engine().Pause(false);
  EXPECT_EQ(engine::PlayerPrefs::GetString(kKey),
            R"({"ps":[{"curPos":{"x":0,"y":5},"oriPos":{"x":1,"y":0},"rotation":0,"other":[{"x":0,"y":0}]},)"
            R"({"curPos":{"x":2,"y":1},"oriPos":{"x":3,"y":6},"rotation":3,"other":null}]})");
  EXPECT_FALSE(engine::PlayerPrefs::HasUnsavedChanges()) << "written durably on pause";
}

TEST_F(PuzzleScreen, AGroupOnlyOnTheBoardSavesOneEntryAndAGroupOnNoCellCancelsTheSave) {
  Build();
  Init();
  Drop(Piece({1, 1}), {1, 1});
  Drop(Piece({1, 2}), {1, 2});
  manager->SaveCurData();
  const std::string saved = engine::PlayerPrefs::GetString(kKey);
  EXPECT_EQ(saved, R"({"ps":[{"curPos":{"x":1,"y":1},"oriPos":{"x":1,"y":1},"rotation":0,"other":[{"x":1,"y":2}]}]})");

  for (const auto& m : Piece({1, 1})->cp->items) m->data->curPos = kNoCell;
  manager->SaveCurData();
  EXPECT_TRUE(log().Contains("出错了！！！！"));
  EXPECT_EQ(engine::PlayerPrefs::GetString(kKey), saved) << "the earlier value stays";
}

TEST_F(PuzzleScreen, RestoresPiecesGroupsAndHangingMembersAndLeavesTheRestInTheTray) {
  engine::PlayerPrefs::SetString(
      kKey, R"({"ps":[{"curPos":{"x":0,"y":5},"oriPos":{"x":1,"y":0},"rotation":0,"other":[{"x":0,"y":0},{"x":2,"y":0}]},)"
            R"({"curPos":{"x":2,"y":1},"oriPos":{"x":3,"y":6},"rotation":3},)"
            R"({"curPos":{"x":-9999,"y":-9999},"oriPos":{"x":3,"y":5},"rotation":0,"other":null},)"
            R"({"curPos":{"x":1,"y":1},"oriPos":{"x":42,"y":0},"rotation":0,"other":null}]})");
  Build();
  Init();
  EXPECT_EQ(manager->puzzleDatas.size(), 24u);
  EXPECT_EQ(list->ItemTotalCount(), 24);
  ASSERT_EQ(manager->completePuzzles.size(), 1u);
  auto group = manager->completePuzzles.front();
  EXPECT_EQ(group->items.size(), 3u);
  PuzzleItem* ref = Piece({1, 0});
  EXPECT_TRUE(ref->gameObject()->activeSelf());
  EXPECT_EQ(ref->data->curPos, Vector2Int(0, 5));
  EXPECT_EQ(ref->rectTrans->anchoredPosition(), manager->grids.at({0, 5}));
  PuzzleItem* off = Piece({0, 0});
  EXPECT_EQ(off->data->curPos, kNoCell);
  EXPECT_EQ(off->rectTrans->anchoredPosition(), manager->grids.at({0, 5}) - Vector2(100, 0));
  EXPECT_EQ(Piece({2, 0})->data->curPos, Vector2Int(1, 5));
  EXPECT_EQ(manager->curPuzzles.at({1, 5}).front().get(), Piece({2, 0}));
  EXPECT_FALSE(group->isComplete);

  PuzzleItem* loose = Piece({3, 6});
  EXPECT_EQ(loose->data->rotation, 3);
  EXPECT_EQ(loose->cp, nullptr);
  EXPECT_NEAR(loose->img->transform()->localEulerAngles().z, 270.0f, 1e-3);
  EXPECT_FALSE(loose->data->isInPool);
  // The entry on no cell puts nothing back: that piece is still in the tray.
  EXPECT_TRUE(Piece({3, 5})->data->isInPool);
  EXPECT_FALSE(Piece({3, 5})->gameObject()->activeSelf());

  // Saving again writes the same progress back (the group's members now in group order, the first
  // one on a cell as the reference).
  manager->SaveCurData();
  EXPECT_EQ(engine::PlayerPrefs::GetString(kKey),
            R"({"ps":[{"curPos":{"x":1,"y":5},"oriPos":{"x":2,"y":0},"rotation":0,"other":[{"x":0,"y":0},{"x":1,"y":0}]},)"
            R"({"curPos":{"x":2,"y":1},"oriPos":{"x":3,"y":6},"rotation":3,"other":null}]})");
}

TEST_F(PuzzleScreen, AnUnreadableSaveIsTreatedAsAbsentAndAnEmptyOneRestoresNothing) {
  for (const char* stored : {"not json", R"({"ps":7})", R"([1,2])", R"({"ps":[{"curPos":"x"}]})", R"({"ps":[]})"}) {
    SCOPED_TRACE(stored);
    engine::PlayerPrefs::SetString(kKey, stored);
    Build();
    Init();
    EXPECT_EQ(manager->puzzleDatas.size(), 28u);
    EXPECT_TRUE(manager->completePuzzles.empty());
    if (std::string(stored) != R"({"ps":[]})") {
      EXPECT_TRUE(log().Contains("cannot be read"));
    }
    engine::Object::DestroyImmediate(manager->gameObject());
    engine::Object::DestroyImmediate(canvas->gameObject());
  }
}

}  // namespace
}  // namespace puzzletest
