/*
 * Stands up a complete puzzle screen so that tests can drive the real manager and its components
 * without a scene file. A test calls Build, may then seed the random numbers or store a save, and
 * calls Init, which gives the manager a picture and fills its grid and pieces. After that, pieces
 * move in two ways: Drop edits the piece and calls the manager directly, while PullAndDrop goes
 * through the simulated pointer frame by frame. Settle runs the frames that animations need before
 * final positions are checked. The helpers that look up pieces and cells read the manager's live
 * maps, so they need Init first.
 */
#pragma once
// A puzzle screen built in code: an overlay canvas of 1920 x 1080 with an event system, the board
// (cells of 100 units), a horizontal tray along the bottom, the drag layer, the piece, shadow and
// tray item templates and a mask layout whose boxes reach 20 units into the neighbours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/listview/LoopListView2.h"
#include "engine/listview/LoopListViewItem2.h"
#include "engine/math/Random.h"
#include "engine/object/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiComponents.h"
#include "puzzle/CompletePuzzle.h"
#include "puzzle/PuzzleComponents.h"
#include "puzzle/PuzzleItem.h"
#include "puzzle/PuzzleManager.h"
#include "puzzle/PuzzleMask.h"
#include "puzzle/PuzzleShader.h"
#include "puzzle/PuzzleUIItem.h"
#include "tests/support/Harness.h"

namespace puzzletest {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector2Int;
using engine::Vector3;
using vantaro::PuzzleItem;
using vantaro::PuzzleManager;

// Both anchors are set to the same point, so the size delta is the real size and the anchored
// position is the pivot's distance from that point. With a null parent the object stays at the
// root, as the tray item template does.
inline RectTransform* Rect(const std::string& name, RectTransform* parent, Vector2 size, Vector2 anchor = {0.5f, 0.5f},
                           Vector2 pivot = {0.5f, 0.5f}) {
  auto* rt = GameObject::Create(name)->AddComponent<RectTransform>();
  if (parent) rt->SetParent(parent, false);
  rt->SetAnchorMin(anchor);
  rt->SetAnchorMax(anchor);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(size);
  return rt;
}

// A picture whose every pixel tells where it came from: r = x / 255, g = y / 255.
inline engine::Texture2D* Picture(int w, int h) {
  auto* tex = engine::New<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, false);
  // A step of 1/255 matches eight bits a channel, so positions can be told apart up to 256 pixels
  // a side; beyond that the values pass 1.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) tex->SetPixel(x, y, engine::Color(x / 255.0f, y / 255.0f, 0.5f, 1));
  tex->Apply();
  return tex;
}

class PuzzleScreen : public ::testing::Test, protected testsupport::Harness {
 protected:
  PuzzleScreen() {
    vantaro::RegisterPuzzleComponents();
    engine::RegisterUiComponents();
    engine::RegisterListViewComponents();
  }

  // Builds the screen for a col x row board of `cell`-unit cells.
  void Build(int col = 4, int row = 7, float cell = 100.0f) {
    engine::Screen::SetResolution(1920, 1080);
    auto* canvasGo = GameObject::Create("Canvas");
    canvas = canvasGo->AddComponent<engine::Canvas>();
    canvasGo->AddComponent<engine::CanvasScaler>();
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    RectTransform* root = canvas->rectTransform();

    // A default board of 400 x 700 covers x 760 to 1160 and y 290 to 990, which keeps it clear of
    // the tray at y 0 to 200.
    board = Rect("board", root, Vector2(col * cell, row * cell));
    board->SetAnchoredPosition(Vector2(0, 100));  // centre at (960, 640)
    dragLayer = Rect("drag", root, Vector2(0, 0), {0, 0});
    // Anchors at opposite corners with a zero size delta stretch the layer over the whole canvas.
    dragLayer->SetAnchorMax(Vector2(1, 1));

    tray = Rect("tray", root, Vector2(1920, 200), {0.5f, 0}, {0.5f, 0});
    tray->gameObject()->AddComponent<engine::Image>();
    auto* scroll = tray->gameObject()->AddComponent<engine::ScrollRect>();
    // Without inertia the content does not glide on after a release, and without vertical
    // scrolling an upward pull does not scroll the list.
    scroll->inertia = false;
    scroll->vertical = false;
    content = Rect("content", tray, Vector2(0, 200), {0, 0.5f}, {0, 0.5f});
    scroll->content = content;
    list = tray->gameObject()->AddComponent<engine::LoopListView2>();
    list->ArrangeType = engine::ListItemArrangeType::LeftToRight;

    auto* trayItem = Rect("PuzzleUIItem", nullptr, Vector2(180, 180));
    auto* trayImg = Rect("img", trayItem, Vector2(180, 180))->gameObject()->AddComponent<engine::RawImage>();
    auto* ui = trayItem->gameObject()->AddComponent<vantaro::PuzzleUIItem>();
    ui->img = trayImg;
    trayItem->gameObject()->AddComponent<engine::LoopListViewItem2>();
    trayItem->gameObject()->SetActive(false);
    list->ItemPrefabDataList.push_back({trayItem->gameObject(), 20.0f, 0});

    // Anchored to the board's bottom-left corner, so a piece's anchored position uses the same
    // units as manager->grids, where cell (0, 0) is (50, 50).
    auto* pieceRt = Rect("piece", board, Vector2(100, 100), {0, 0});
    auto* pieceImg = Rect("img", pieceRt, Vector2(100, 100))->gameObject()->AddComponent<engine::RawImage>();
    pieceImg->material = engine::New<engine::Material>(std::string(vantaro::kPuzzlePieceShader));
    auto* piece = pieceRt->gameObject()->AddComponent<PuzzleItem>();
    piece->img = pieceImg;
    pieceRt->gameObject()->SetActive(false);

    auto* shadowRt = Rect("shadow", board, Vector2(100, 100), {0, 0});
    auto* shadow = shadowRt->gameObject()->AddComponent<engine::RawImage>();
    // The shadow must not catch pointer hits meant for the pieces under it.
    shadow->raycastTarget = false;
    shadowRt->gameObject()->SetActive(false);

    // The mask layout, authored at half the board's size so Init has to scale it.
    auto* maskRt = Rect("mask", root, Vector2(col * cell * 0.5f, row * cell * 0.5f));
    maskRt->gameObject()->SetActive(false);
    mask = maskRt->gameObject()->AddComponent<vantaro::PuzzleMask>();
    mask->col = col;
    mask->row = row;
    // Row by row from the bottom, so cell (x, y) has index y * col + x. Cell (1, 2) of a 4-column
    // board is index 9: its box starts at (40, 90) here and at (80, 180) once the layout is
    // doubled.
    for (int y = 0; y < row; ++y) {
      for (int x = 0; x < col; ++x) {
        auto* outline = engine::New<engine::Texture2D>(4, 4, engine::TextureFormat::RGBA32, false);
        outline->SetPixel(0, 0, engine::Color(1, 1, 1, 0));
        outline->SetPixel(1, 1, engine::Color(1, 1, 1, 1));
        outlines.push_back(outline);
        // Anchor and pivot are both bottom-left, so the anchored position is the box's lower-left
        // corner. A 70 box on a 50 cell sticks out 10 on each side, which doubles to 20.
        auto* rt = Rect("unite", maskRt, Vector2(70, 70), {0, 0}, {0, 0});
        rt->SetAnchoredPosition(Vector2(x * cell * 0.5f - 10.0f, y * cell * 0.5f - 10.0f));
        auto* image = rt->gameObject()->AddComponent<engine::Image>();
        image->sprite = engine::Sprite::Create(outline, engine::Rect(0, 0, 4, 4), Vector2(0, 0));
        mask->unites.emplace_back(image);
      }
    }

    auto* boardGo = GameObject::Create("PuzzleManager");
    manager = boardGo->AddComponent<PuzzleManager>();
    manager->pm = mask;
    manager->mLoopListView = list;
    manager->puzzleBgTrans = board;
    manager->puzzleItem = piece;
    manager->scrollViewTrans = tray;
    manager->shadowItem = shadow;
    manager->onDragPuzzleParent = dragLayer;
  }

  // The 64 x 112 picture has the 4:7 proportions of the default board. The id ends the save key,
  // so 7 reads and writes PuzzleCacheData7; a save meant to be restored must be stored before this
  // call.
  void Init(bool rotate = false, std::optional<std::string> window = std::nullopt, int id = 7) {
    picture = Picture(64, 112);
    manager->InitPuzzle(id, picture, window, nullptr, [this] { ++completions; }, rotate);
  }

  // Looks up by home cell, wherever the piece lies now; a cell outside the board throws.
  PuzzleItem* Piece(Vector2Int home) { return manager->puzzles.at(home).get(); }
  // Screen point of a board point (board units from its bottom-left corner).
  Vector2 BoardToScreen(Vector2 p) const { return static_cast<Vector2>(board->GetWorldCorners()[0]) + p; }
  // Adds board units straight to screen pixels, which holds while the canvas is unscaled. On the
  // default board cell (1, 1) is (150, 150), so the screen point is (910, 440).
  Vector2 CellOnScreen(Vector2Int c) const { return BoardToScreen(manager->grids.at(c)); }
  // The midpoint of opposite corners does not depend on the pivot, which differs between pieces.
  static Vector2 Centre(const RectTransform* rt) {
    auto corners = rt->GetWorldCorners();
    return static_cast<Vector2>((corners[0] + corners[2]) * 0.5f);
  }
  // Null when the list is not showing an item at that index.
  vantaro::PuzzleUIItem* TrayItem(int index) const {
    engine::LoopListViewItem2* item = list->GetShownItemByItemIndex(index);
    return item ? item->gameObject()->GetComponent<vantaro::PuzzleUIItem>() : nullptr;
  }
  // Lays a piece on a cell the way a release does, without the pointer.
  void Drop(PuzzleItem* p, Vector2Int cell, int rotation = 0) {
    // Only the first drop takes the piece out of the tray; later drops just move it. Leaving out
    // the rotation sets it back to 0.
    if (p->data->isInPool) {
      p->data->isInPool = false;
      std::erase(manager->puzzleDatas, p->data);
      p->gameObject()->SetActive(true);
    }
    p->data->rotation = rotation;
    // The pivot depends on the rotation and the anchored position places the pivot, so the order
    // is rotation, pivot, position.
    p->SetPivot();
    p->rectTrans->SetAnchoredPosition(manager->grids.at(cell));
    manager->OnPuzzleMove(p, true);
  }
  void Settle() { RunFrames(12); }

  // Pulls tray item `index` up out of the tray and drops the piece with its pivot at `at`.
  PuzzleItem* PullAndDrop(int index, Vector2 at) {
    vantaro::PuzzleUIItem* ui = TrayItem(index);
    if (!ui) return nullptr;
    // The home cell is read before the drag, because the tray item may show another piece once
    // this one has left.
    const Vector2Int home = ui->data->oriPos;
    const Vector2 start = Centre(ui->rectTrans.get());
    pointer().Press(start);
    Step();
    pointer().MoveTo(start + Vector2(0, 30));  // more than 10 up in one frame: carried
    Step();
    // 260 lies between the tray's top at 200 and the default board's lower edge at 290.
    pointer().MoveTo(Vector2(start.x, 260));  // out of the tray: handed to the board
    Step();
    pointer().MoveTo(at);
    Step();
    pointer().Release();
    Step();
    Settle();
    return Piece(home);
  }

  engine::Canvas* canvas = nullptr;
  RectTransform* board = nullptr;
  RectTransform* dragLayer = nullptr;
  RectTransform* tray = nullptr;
  RectTransform* content = nullptr;
  engine::LoopListView2* list = nullptr;
  vantaro::PuzzleMask* mask = nullptr;
  PuzzleManager* manager = nullptr;
  engine::Texture2D* picture = nullptr;
  // In the same order as mask->unites after a single Build, so tests index it by y * col + x.
  std::vector<engine::Texture2D*> outlines;
  // Counts calls of the completion callback given in Init; it is not reset between calls.
  int completions = 0;
};

}  // namespace puzzletest
