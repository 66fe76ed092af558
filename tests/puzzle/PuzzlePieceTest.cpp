// Pieces, tray items, the mask layout and the piece shader on their own.
#include <gtest/gtest.h>

#include "PuzzleFixture.h"
#include "engine/asset/Graphics.h"
#include "engine/asset/Shader.h"

namespace puzzletest {
namespace {

using vantaro::kNoCell;

// Only Build runs here, so the mask still has its authored 200 x 350 size. Index 5 on four columns
// is cell (1, 1), whose box starts at 50 - 10 = 40 on both axes.
TEST_F(PuzzleScreen, MaskInitScalesTheLayoutAndZeroLeavesItAlone) {
  Build();
  RectTransform* unite = mask->unites[5]->rectTransform();
  mask->Init(Vector2(0, 0));
  EXPECT_EQ(mask->rectTrans->sizeDelta(), Vector2(200, 350));
  EXPECT_EQ(unite->anchoredPosition(), Vector2(40, 40));
  EXPECT_EQ(unite->sizeDelta(), Vector2(70, 70));
  // Positions and sizes are fractions of the layout: 40 / 200 and 40 / 350, then 70 / 200 and 70 /
  // 350.
  EXPECT_EQ(mask->GetMaskPos(5), Vector2(0.2f, 40.0f / 350.0f));
  EXPECT_EQ(mask->GetMaskSize(5), Vector2(0.35f, 0.2f));
  EXPECT_EQ(mask->GetMaskSizeDelta(5), Vector2(70, 70));
  // Cell (1, 1) centred at (75, 75) of the authored layout: the box centre.
  EXPECT_EQ(mask->GetPivotPos({1, 1}, Vector2(75, 75)), Vector2(0, 0));
  // The result is the distance from the box centre in box sizes: 35 / 70 = 0.5 and -7 / 70 = -0.1.
  EXPECT_EQ(mask->GetPivotPos({1, 1}, Vector2(75 + 35, 75 - 7)), Vector2(0.5f, -0.1f));

  // Each axis scales on its own, here by 2 and by 3, so (40, 40) becomes (80, 120) and 70 x 70
  // becomes 140 x 210.
  mask->Init(Vector2(400, 1050));
  EXPECT_EQ(mask->rectTrans->sizeDelta(), Vector2(400, 1050));
  EXPECT_EQ(unite->anchoredPosition(), Vector2(80, 120));
  EXPECT_EQ(unite->sizeDelta(), Vector2(140, 210));
  EXPECT_EQ(mask->GetMaskSize(5), Vector2(0.35f, 0.2f)) << "fractions do not change";
  // 28 is one past the last index of 4 x 7 boxes.
  EXPECT_THROW(mask->GetMaskPos(28), std::out_of_range);
}

TEST_F(PuzzleScreen, PiecesReleaseTheirMaterialCopiesWhetherOrNotTheyLeftTheTray) {
  Build();
  Init();
  // One piece becomes active on the board while the others stay inactive in the tray, so both
  // cases are covered.
  PuzzleItem* shown = PullAndDrop(0, CellOnScreen({1, 1}));
  ASSERT_NE(shown, nullptr);
  // These references do not keep the materials alive; they read as null once the material is
  // destroyed.
  std::vector<engine::Ref<engine::Material>> copies;
  for (auto& [cell, piece] : manager->puzzles) {
    copies.emplace_back(piece->material);
    copies.emplace_back(piece->materialShadow);
  }
  for (auto& [cell, piece] : manager->puzzles) engine::Object::Destroy(piece->gameObject());
  // Destroy is carried out with the frame, so the copies can be checked only after a step.
  Step();
  for (const auto& copy : copies) EXPECT_EQ(copy.get(), nullptr);
}

// The expected pivot is (offset * image size + 70) / 140 on each axis, with 70 being half the
// piece. An odd number of quarter turns swaps the image's width and height, and the offset turns
// with it. At rotation 0 this gives (105 / 140, 60 / 140).
TEST_F(PuzzleScreen, PivotSitsOnTheHomeCellPartAsTurned) {
  Build();
  Init();
  PuzzleItem* p = Piece({1, 1});
  p->data->centerOffset = Vector2(0.25f, -0.1f);
  // The image is not square, so a width and height left unswapped would show in the odd rotations.
  p->img->rectTransform()->SetSizeDelta(Vector2(140, 100));
  p->rectTrans->SetSizeDelta(Vector2(140, 140));
  struct Case {
    int rotation;
    Vector2 pivot;
  } cases[] = {
      {0, {(0.25f * 140 + 70) / 140, (-0.1f * 100 + 70) / 140}},
      {1, {(0.1f * 100 + 70) / 140, (0.25f * 140 + 70) / 140}},   // o = (0.1, 0.25), s = (100, 140)
      {2, {(-0.25f * 140 + 70) / 140, (0.1f * 100 + 70) / 140}},
      {3, {(-0.1f * 100 + 70) / 140, (-0.25f * 140 + 70) / 140}},
  };
  // The same piece runs through all the cases, so SetPivot has to work from the current rotation
  // and not add to the previous pivot.
  for (const Case& c : cases) {
    p->data->rotation = c.rotation;
    p->SetPivot();
    EXPECT_NEAR(p->rectTrans->pivot().x, c.pivot.x, 1e-5) << c.rotation;
    EXPECT_NEAR(p->rectTrans->pivot().y, c.pivot.y, 1e-5) << c.rotation;
    // The same point in units instead of fractions: (105, 60) at rotation 0.
    EXPECT_EQ(p->pivotOffSet, Vector2::Scale(p->rectTrans->pivot(), Vector2(140, 140)));
  }
}

TEST_F(PuzzleScreen, TrayImagesFitInto180KeepingTheirProportions) {
  Build();
  Init();
  vantaro::PuzzleUIItem* ui = TrayItem(0);
  ASSERT_NE(ui, nullptr);
  // A copy, so that changing sizes and rotation leaves the manager's own record as it was.
  auto record = std::make_shared<vantaro::PuzzleData>(*ui->data);
  struct Case {
    Vector2 size, shown;
  } cases[] = {{{200, 100}, {180, 90}}, {{100, 200}, {90, 180}}, {{140, 140}, {180, 180}}};
  // One factor, 180 over the longer side, scales both axes: 200 x 100 shrinks by 0.9 to 180 x 90,
  // and 140 x 140 grows to fill the square. The item itself stays 180 x 180.
  for (const Case& c : cases) {
    record->imgSize = c.size;
    record->rotation = 2;
    ui->SetData(record);
    EXPECT_EQ(ui->img->rectTransform()->sizeDelta(), c.shown);
    EXPECT_EQ(ui->rectTrans->sizeDelta(), Vector2(180, 180));
    EXPECT_NEAR(ui->img->transform()->localEulerAngles().z, 180.0f, 1e-3);
  }
  engine::Material* m = ui->material.get();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ui->img->material.get(), m);
  ui->SetData(record);
  EXPECT_EQ(ui->material.get(), m) << "one copy per tray item";
  EXPECT_EQ(m->GetTexture("_Alpha"), record->maskTex.get());
}

TEST_F(PuzzleScreen, AGroupTurnsAsOneAroundTheTappedPiece) {
  Build();
  // Starting with rotation on gives random turns, so they are cleared here; only pieces with equal
  // rotation join.
  Init(true);
  for (auto& [cell, item] : manager->puzzles) item->data->rotation = 0;
  Drop(Piece({1, 3}), {1, 3});
  Drop(Piece({2, 3}), {2, 3});
  Drop(Piece({1, 4}), {1, 4});
  auto group = Piece({1, 3})->cp;
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->items.size(), 3u);
  // The pieces must have reached their cells before the pointer aims at them.
  Settle();

  // A tap on (1, 3): a quarter turn counter-clockwise about it.
  pointer().Press(CellOnScreen({1, 3}));
  // Press and release at one point, with no movement between them, count as a tap and not a drag.
  Step();
  pointer().Release();
  Step();
  // Rotations and cells change at once on release, before the animation ends. An offset (dx, dy)
  // from the tapped piece becomes (-dy, dx), so (1, 0) turns into (0, 1) and (0, 1) into (-1, 0).
  for (const auto& m : group->items) EXPECT_EQ(m->data->rotation, 1);
  EXPECT_EQ(Piece({1, 3})->data->curPos, Vector2Int(1, 3));
  EXPECT_EQ(Piece({2, 3})->data->curPos, Vector2Int(1, 4)) << "right of it becomes above it";
  EXPECT_EQ(Piece({1, 4})->data->curPos, Vector2Int(0, 3)) << "above it becomes left of it";
  // The members' images ride on the tapped piece's image while it turns...
  EXPECT_EQ(Piece({2, 3})->img->transform()->parent(), Piece({1, 3})->img->transform());
  Settle();
  // ...and come back to their own pieces when it stops.
  for (const auto& m : group->items) {
    EXPECT_EQ(m->img->transform()->parent(), m->transform());
    EXPECT_NEAR(m->img->transform()->localEulerAngles().z, 90.0f, 1e-3);
    EXPECT_EQ(m->img->rectTransform()->anchoredPosition(), Vector2(0, 0));
    EXPECT_EQ(m->rectTrans->anchoredPosition(), manager->grids.at(m->data->curPos));
  }
  EXPECT_EQ(manager->completePuzzles.size(), 1u);
  EXPECT_FALSE(group->isComplete);

  // Two more turns: the members follow the turned offsets.
  pointer().Press(CellOnScreen({1, 3}));
  Step();
  pointer().Release();
  Step();
  Settle();
  // The offsets turn from where they are now: (-1, 0) becomes (0, -1) and (0, 1) becomes (-1, 0).
  // The third tap then gives (1, 0) and (0, -1).
  EXPECT_EQ(Piece({1, 4})->data->curPos, Vector2Int(1, 2));
  EXPECT_EQ(Piece({2, 3})->data->curPos, Vector2Int(0, 3));
  pointer().Press(CellOnScreen({1, 3}));
  Step();
  pointer().Release();
  Step();
  Settle();
  EXPECT_EQ(Piece({1, 4})->data->curPos, Vector2Int(2, 3));
  EXPECT_EQ(Piece({2, 3})->data->curPos, Vector2Int(1, 2));
}

TEST(PuzzleShader, CutsThePieceAndTakesAlphaFromTheOutline) {
  testsupport::Harness h;
  vantaro::RegisterPuzzleShader();
  ASSERT_NE(engine::ShaderRegistry::Find(vantaro::kPuzzlePieceShader), nullptr);
  engine::Texture2D* picture = Picture(8, 8);
  // Point filtering returns single texels, so the expected colours are exact and not blends of
  // neighbours.
  picture->SetFilterMode(engine::FilterMode::Point);
  auto* alpha = engine::New<engine::Texture2D>(2, 1, engine::TextureFormat::RGBA32, false);
  alpha->SetFilterMode(engine::FilterMode::Point);
  // The left half of the outline is transparent and the right half opaque, while the picture's own
  // alpha is 1 throughout. A zero in the result can therefore come only from the outline.
  alpha->SetPixel(0, 0, engine::Color(1, 1, 1, 0));
  alpha->SetPixel(1, 0, engine::Color(1, 1, 1, 1));
  auto* material = engine::New<engine::Material>(std::string(vantaro::kPuzzlePieceShader));
  vantaro::SetPieceMaterial(*material, alpha, engine::Rect(0.5f, 0.25f, 0.5f, 0.5f));
  auto* target = engine::New<engine::RenderTexture>(4, 4);
  engine::Graphics::Blit(picture, target, material, 0);
  // Target pixel (3, 1): uv (0.875, 0.375) -> picture (0.9375, 0.4375) = texel (7, 3).
  const engine::Color c = target->GetPixel(3, 1);
  EXPECT_NEAR(c.r, 7 / 255.0f, 1e-2);
  EXPECT_NEAR(c.g, 3 / 255.0f, 1e-2);
  EXPECT_NEAR(c.a, 1.0f, 1e-2);
  // The outline is sampled with the uncut uv: 0.125 falls in its transparent left half. The cut uv
  // of 0.5625 would have landed in the opaque half.
  EXPECT_NEAR(target->GetPixel(0, 1).a, 0.0f, 1e-2) << "outside the outline";
  EXPECT_NE(std::string(vantaro::kPuzzlePieceFragmentSource).find("_Alpha"), std::string::npos);
}

}  // namespace
}  // namespace puzzletest
