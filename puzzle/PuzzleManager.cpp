/*
 * Lays out a jigsaw on a board and keeps its state as pieces move. InitPuzzle checks its input,
 * turns the picture and calls GameStart, which creates a record and a piece for each cell and then
 * fills the tray. From there a piece's record is the state that counts: curPos names its cell and
 * is the key into curPuzzles, while tray records are listed in puzzleDatas. Moves and turns update
 * the record first, start a short tween, and end in CheckComplete, which joins matching neighbours
 * into groups and tests for the solved picture. Code that changes curPos must therefore take the
 * piece out of its old cell list beforehand.
 */
#include "puzzle/PuzzleManager.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <limits>

#include "engine/asset/Graphics.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Texture2D.h"
#include "engine/json/Json.h"
#include "engine/listview/LoopListView2.h"
#include "engine/listview/LoopListViewItem2.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiTweens.h"
#include "puzzle/CompletePuzzle.h"
#include "puzzle/PuzzleItem.h"
#include "puzzle/PuzzleMask.h"
#include "puzzle/PuzzleUIItem.h"
#include "tools/Tools.h"

namespace vantaro {

using engine::RectTransform;
using engine::Vector2;
using engine::Vector2Int;

// The strings are the names these references are stored under, so renaming one breaks its link to
// existing board objects. State filled in during play is not declared.
void PuzzleManager::DeclareFields(engine::FieldList<PuzzleManager>& f) {
  f("pm", &PuzzleManager::pm)("mLoopListView", &PuzzleManager::mLoopListView)(
      "puzzleBgTrans", &PuzzleManager::puzzleBgTrans)("puzzleItem", &PuzzleManager::puzzleItem)(
      "scrollViewTrans", &PuzzleManager::scrollViewTrans)("shadowItem", &PuzzleManager::shadowItem)(
      "onDragPuzzleParent", &PuzzleManager::onDragPuzzleParent);
}

// ---- set-up ----

void PuzzleManager::InitPuzzle(int id, engine::Texture* tex, const std::optional<std::string>& jsonOriTexData,
                               engine::Camera* _camera, std::function<void()> _onPuzzleComplete, bool _isRotate) {
  // All the checks run before the first member is changed, so a rejected call leaves the board as
  // it was.
  if (!tex) throw std::invalid_argument("InitPuzzle needs a picture");
  if (!pm || !puzzleBgTrans || !puzzleItem) throw std::logic_error("InitPuzzle: the board is missing pm, puzzleBgTrans or puzzleItem");
  // GameStart fills grids, so a non-empty map marks a board in use. A second layout would append
  // to puzzleDatas and links and mix two puzzles.
  if (!grids.empty()) throw std::logic_error("InitPuzzle: this board has laid out a puzzle already");
  if (pm->col < 1 || pm->row < 1) throw std::invalid_argument("InitPuzzle: the mask layout has no cells");
  // Every cell needs its outline; found missing halfway, the board would keep the part laid out
  // and refuse another try.
  const int64_t cells = int64_t{pm->col} * pm->row;
  // The product is taken in 64 bits, so a large col and row cannot overflow before this
  // comparison. Surplus outlines are accepted and not used.
  if (static_cast<int64_t>(pm->unites.size()) < cells)
    throw std::invalid_argument("InitPuzzle: the mask layout has " + std::to_string(pm->unites.size()) +
                                " outlines for " + std::to_string(pm->col) + " x " + std::to_string(pm->row) +
                                " cells");
  for (int64_t k = 0; k < cells; ++k) {
    // Outlines are numbered row by row, k = i * col + j, the same numbering GameStart uses to
    // fetch them.
    const engine::Image* outline = pm->unites[static_cast<size_t>(k)].get();
    if (!outline || !outline->rectTransform())
      throw std::invalid_argument("InitPuzzle: outline " + std::to_string(k) + " of the mask layout is missing");
  }
  // The window is read first, so a text that is not one leaves the board untouched.
  engine::Rect window(0, 0, 1, 1);
  // An absent or empty text keeps the whole picture as the window.
  if (jsonOriTexData && !jsonOriTexData->empty()) {
    const auto corners = engine::json::Read<PuzzleOffSetData>(*jsonOriTexData);
    // The corners become a position and a size: (0.1, 0.2) and (0.6, 0.8) give x 0.1, y 0.2, width
    // 0.5, height 0.6.
    window = engine::Rect(corners.leftDown.x, corners.leftDown.y, corners.rightTop.x - corners.leftDown.x,
                          corners.rightTop.y - corners.leftDown.y);
  }
  puzzleId = id;
  cam = _camera;
  onPuzzleComplete = std::move(_onPuzzleComplete);
  // The turned picture is a new texture this board has to release. ownTex_ remembers it for
  // OnDestroy, even if the public mainTex is later pointed elsewhere.
  engine::Texture2D* turned = RotateTex(tex);
  mainTex = turned;
  ownTex_ = turned;
  isRotate = _isRotate;
  col = pm->col;
  row = pm->row;
  oriTexRect = window;
  const Vector2 board = puzzleBgTrans->rect().size();
  // The mask layout must be fitted to the board before GameStart, which reads each cell's size,
  // position and pivot from it.
  pm->Init(board);
  // Cells are square, so the side is the mean of cell width and height: a board of 800 x 660 with
  // 4 x 3 cells gives (200 + 220) / 2 = 210.
  gridSize = (board.x / static_cast<float>(col) + board.y / static_cast<float>(row)) * 0.5f;
  GameStart();
}

engine::Texture2D* PuzzleManager::RotateTex(const engine::Texture* tex) {
  if (!tex) throw std::invalid_argument("RotateTex needs a picture");
  const int w = tex->width(), h = tex->height();
  // The active render texture is global state; it is noted here and put back once the pixels have
  // been read.
  engine::RenderTexture* previous = engine::RenderTexture::active();
  engine::RenderTexture* copy = engine::RenderTexture::GetTemporary(w, h, 0, engine::RenderTextureFormat::Default,
                                                                    engine::RenderTextureReadWrite::Linear);
  // Same size: a straight copy (a blit would resample every pixel).
  engine::Graphics::CopyTexture(tex, copy);
  // ReadPixels reads from the active render texture, so the copy has to be made active first.
  engine::RenderTexture::SetActive(copy);
  auto* readable = engine::New<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, false);
  readable->ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
  readable->Apply();
  engine::RenderTexture::SetActive(previous);
  engine::RenderTexture::ReleaseTemporary(copy);

  // Source (x, y) goes to (y, w - 1 - x): a quarter turn clockwise. Whole RGBA pixels move as
  // 32-bit words, in tiles so that both pictures are walked through the cache a block at a time.
  auto* turned = engine::New<engine::Texture2D>(h, w, engine::TextureFormat::RGBA32, false);
  const uint8_t* src = readable->GetRawTextureData().data();
  uint8_t* dst = turned->rawData().data();
  constexpr int kTile = 32;
  // The std::min bounds let the last tile be smaller: a width of 100 is walked as 0-31, 32-63,
  // 64-95 and 96-99.
  for (int ty = 0; ty < h; ty += kTile) {
    const int yEnd = std::min(h, ty + kTile);
    for (int tx = 0; tx < w; tx += kTile) {
      const int xEnd = std::min(w, tx + kTile);
      for (int y = ty; y < yEnd; ++y) {
        const uint8_t* line = src + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        // The target is h pixels wide, so its index is (w - 1 - x) * h + y. With w = 4 and h = 3,
        // source pixel (1, 2) goes to row 2, column 2, which is pixel 8 at byte 32.
        for (int x = tx; x < xEnd; ++x)
          std::memcpy(dst + (static_cast<size_t>(w - 1 - x) * static_cast<size_t>(h) + static_cast<size_t>(y)) * 4,
                      line + static_cast<size_t>(x) * 4, 4);
      }
    }
  }
  turned->Apply();
  // Only the intermediate copy is dropped here; the caller takes over the returned texture.
  engine::Object::DestroyImmediate(readable);
  return turned;
}

// Builds each cell's centre, record, piece, links and empty cell list in one pass, then restores
// progress and starts the tray list. It relies on pm, gridSize, oriTexRect and isRotate being set
// already.
void PuzzleManager::GameStart() {
  const Vector2 board = puzzleBgTrans->rect().size();
  for (int i = 0; i < row; ++i) {
    for (int j = 0; j < col; ++j) {
      const Vector2Int c(j, i);
      const int k = i * col + j;
      // The grid is centred on the board, in a frame whose origin is the board's lower left
      // corner. With 4 columns, a side of 200 and a width of 800, column 0 is centred at (0 - 2 +
      // 0.5) * 200 + 400 = 100 and column 3 at 700.
      const Vector2 p((static_cast<float>(j) - static_cast<float>(col) * 0.5f + 0.5f) * gridSize + board.x * 0.5f,
                      (static_cast<float>(i) - static_cast<float>(row) * 0.5f + 0.5f) * gridSize + board.y * 0.5f);
      grids[c] = p;

      auto data = std::make_shared<PuzzleData>();
      data->curPos = kNoCell;
      data->isInPool = true;
      data->oriPos = c;
      data->centerOffset = pm->GetPivotPos(c, p);
      data->rectUV = GetUVRect(pm->GetMaskSize(k), pm->GetMaskPos(k));
      data->imgSize = pm->GetMaskSizeDelta(k);
      // Rotation counts quarter turns; matching pieces must have equal counts before they can
      // join.
      data->rotation = isRotate ? engine::Random::Range(0, 4) : 0;
      data->maskTex = pm->MaskTexture(k);
      puzzleDatas.push_back(data);

      PuzzleItem* item = engine::Object::Instantiate(puzzleItem.get(), nullptr);
      if (!item) throw std::logic_error("GameStart: the piece template could not be copied");
      item->transform()->SetParent(puzzleBgTrans.get(), false);
      item->Init(data, puzzleBgTrans.get(), scrollViewTrans.get(), onDragPuzzleParent.get());
      puzzles[c] = item;

      // Only the right and upper neighbours are linked, so each adjacent pair appears once. A 3 x
      // 2 board gets 4 horizontal and 3 vertical links.
      if (j < col - 1) links.push_back({c, Vector2Int(j + 1, i)});
      if (i < row - 1) links.push_back({c, Vector2Int(j, i + 1)});
      // Indexing creates an empty list, which makes HasCell true for this cell before a piece has
      // been placed on it.
      curPuzzles[c];
    }
  }
  // Runs once all pieces, links and cell lists exist, and before the tray's count is taken, so
  // changes it makes to puzzleDatas are included.
  LoadCache();
  puzzleDatas = Tools::RandomSortList(puzzleDatas);
  if (mLoopListView) {
    mLoopListView->InitListView(static_cast<int>(puzzleDatas.size()),
                                [this](engine::LoopListView2* list, int index) { return OnGetItemByIndex(list, index); });
  }
}

// Maps a mask rectangle, given as fractions of the layout, into the picture window. With window
// (0.1, 0.2, 0.5, 0.5), position (0.5, 0.5) and size (0.2, 0.4), the result is x 0.35, y 0.45,
// width 0.1, height 0.2.
engine::Rect PuzzleManager::GetUVRect(const Vector2& maskSize, const Vector2& maskPos) const {
  return engine::Rect(oriTexRect.x + maskPos.x * oriTexRect.width, oriTexRect.y + maskPos.y * oriTexRect.height,
                      maskSize.x * oriTexRect.width, maskSize.y * oriTexRect.height);
}

// The list calls this for a tray entry it wants to show; an index outside puzzleDatas gets null.
// Both the callbacks and the record are set on each call, so an item object does not depend on
// what it showed before.
engine::LoopListViewItem2* PuzzleManager::OnGetItemByIndex(engine::LoopListView2* listView, int index) {
  if (!listView || index < 0 || index >= static_cast<int>(puzzleDatas.size())) return nullptr;
  engine::LoopListViewItem2* item = listView->NewListViewItem("PuzzleUIItem");
  if (!item) return nullptr;
  auto* ui = item->gameObject()->GetComponent<PuzzleUIItem>();
  if (!ui) {
    engine::Log::Error("PuzzleManager: the tray item template has no PuzzleUIItem");
    return item;
  }
  ui->Init([this](engine::PointerEventData& e) { OnPuzzleItemBeginDrag(e); },
           [this](engine::PointerEventData& e) { OnPuzzleItemDrag(e); },
           [this](engine::PointerEventData& e) { OnPuzzleItemEndDrag(e); },
           [this](engine::PointerEventData& e) { OnPuzzleItemInitializePotentialDrag(e); }, scrollViewTrans.get());
  item->UserObjectData = ui;
  ui->SetData(puzzleDatas[static_cast<size_t>(index)]);
  listView->OnItemSizeChanged(index);
  return item;
}

// ---- the tray's scroll area ----

void PuzzleManager::Forward(void (engine::LoopListView2::*handler)(engine::PointerEventData&),
                            engine::PointerEventData& data) {
  // The handler is a pointer to a list method, called on the list itself. This lets a drag that
  // begins on a tray item reach the list; a board with no list ignores it.
  if (mLoopListView) (mLoopListView.get()->*handler)(data);
}
void PuzzleManager::OnPuzzleItemBeginDrag(engine::PointerEventData& data) { Forward(&engine::LoopListView2::OnBeginDrag, data); }
void PuzzleManager::OnPuzzleItemDrag(engine::PointerEventData& data) { Forward(&engine::LoopListView2::OnDrag, data); }
void PuzzleManager::OnPuzzleItemEndDrag(engine::PointerEventData& data) { Forward(&engine::LoopListView2::OnEndDrag, data); }
void PuzzleManager::OnPuzzleItemInitializePotentialDrag(engine::PointerEventData& data) {
  Forward(&engine::LoopListView2::OnInitializePotentialDrag, data);
}

// ---- moves ----

void PuzzleManager::TakeOutOfTray(const PuzzleDataPtr& data) {
  // Records are compared by shared pointer identity, so two records with equal contents are not
  // confused. A record not in the tray changes nothing.
  for (auto it = puzzleDatas.begin(); it != puzzleDatas.end(); ++it) {
    if (*it == data) {
      puzzleDatas.erase(it);
      return;
    }
  }
}

// Finds the list through curPos, so it must run before curPos changes. It leaves curPos as it is
// for the caller to set, and keeps an emptied list in the map so that HasCell stays true.
void PuzzleManager::RemoveFromCell(PuzzleItem* item) {
  if (!item || !IsCell(item->data->curPos)) return;
  auto found = curPuzzles.find(item->data->curPos);
  if (found == curPuzzles.end()) return;
  auto& list = found->second;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == item) {
      list.erase(it);
      return;
    }
  }
}

// Does not remove the piece from its former cell; without RemoveFromCell first it would stand in
// two lists. A cell may hold several pieces.
void PuzzleManager::AddToCell(PuzzleItem* item, const Vector2Int& c) {
  item->data->curPos = c;
  curPuzzles[c].emplace_back(item);
}

// Looks up without inserting, since an added entry in grids would become a cell for
// GetNearestGrid. An unknown cell yields the zero vector.
Vector2 PuzzleManager::Grid(const Vector2Int& c) const {
  auto found = grids.find(c);
  return found != grids.end() ? found->second : Vector2();
}

void PuzzleManager::OnPuzzleMoveOutPool(const PuzzleDataPtr& data, const Vector2& offSet) {
  if (!data) return;
  PuzzleDataPtr record = data;  // the caller's may be the tray item's own, re-targeted below
  record->isInPool = false;
  TakeOutOfTray(record);
  if (mLoopListView) {
    // The list is given the shorter count before it refreshes, so it does not ask for an index
    // past the end of puzzleDatas.
    mLoopListView->SetListItemCount(static_cast<int>(puzzleDatas.size()), false);
    mLoopListView->RefreshAllShownItem();
  }
  // Pieces are keyed by home cell, so oriPos leads from the tray record to its board piece
  // wherever it was last.
  auto found = puzzles.find(record->oriPos);
  if (found != puzzles.end() && found->second) found->second->SetDraging(offSet);
}

void PuzzleManager::OnPuzzleMoveInPool(PuzzleItem* item, const Vector2& offSet, const Vector2& mouthPos) {
  if (!item || !item->data) return;
  PuzzleDataPtr record = item->data;
  record->isInPool = true;
  // Must come before curPos is reset, because the cell list is found through curPos.
  RemoveFromCell(item);
  record->curPos = kNoCell;

  // Index 0 stands when no list item is shown, the pointer cannot be projected, or it lies left of
  // the shown items.
  int index = 0;
  if (mLoopListView && mLoopListView->ShownItemCount() > 0) {
    RectTransform* content = mLoopListView->ContainerTrans();
    const auto local = content ? engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(content, mouthPos, cam.get())
                               : std::nullopt;
    if (local) {
      const float x = local->x - content->rect().x;  // from the content's left edge
      float best = std::numeric_limits<float>::infinity();
      for (int i = 0; i < mLoopListView->ShownItemCount(); ++i) {
        engine::LoopListViewItem2* shown = mLoopListView->GetShownItemByIndex(i);
        if (!shown) continue;
        // The nearest item starting at or left of the pointer gives the insertion index. With
        // items 5, 6 and 7 at 0, 100 and 200 and x = 130, the differences are 130, 30 and -70, so
        // the record takes index 6 and the old item 6 moves to 7.
        const float diff = x - shown->CachedRectTransform()->anchoredPosition().x;
        if (diff >= 0.0f && diff < best) {
          best = diff;
          index = shown->ItemIndex;
        }
      }
    }
  }
  // Inserting beyond the end would be undefined, so the index is capped at the size, which
  // appends.
  index = std::min(index, static_cast<int>(puzzleDatas.size()));
  puzzleDatas.insert(puzzleDatas.begin() + index, record);
  if (mLoopListView) {
    mLoopListView->SetListItemCount(static_cast<int>(puzzleDatas.size()), false);
    mLoopListView->RefreshAllShownItem();
    // With no tray item showing that index the piece just stays in the tray there.
    if (engine::LoopListViewItem2* shown = mLoopListView->GetShownItemByItemIndex(index)) {
      if (auto* ui = shown->gameObject()->GetComponent<PuzzleUIItem>()) ui->SetDraging(offSet);
    }
  }
}

// Snaps a piece to the nearest cell. The record changes at once and the tween only catches up
// visually, so the group and CheckComplete work from cells, not from positions in motion.
void PuzzleManager::OnPuzzleMove(PuzzleItem* item, bool cpForce) {
  if (!item || !item->data || grids.empty()) return;
  RemoveFromCell(item);
  const Vector2Int c = GetNearestGrid(item->rectTrans->anchoredPosition());
  AddToCell(item, c);
  engine::DOAnchorPos(item->rectTrans.get(), grids[c], animTime);
  // The local shared pointer keeps the group alive through the call even if the piece's cp changes
  // meanwhile.
  if (std::shared_ptr<CompletePuzzle> group = item->cp) group->OnMove(item, cpForce);
  CheckComplete(item);
}

void PuzzleManager::OnPuzzleRotate(PuzzleItem* item) {
  if (!item || !item->data) return;
  std::shared_ptr<CompletePuzzle> group = item->cp;
  // The group is told before the rotation changes and again after it, so it can act on both the
  // old and the new state.
  if (group) group->OnStartRotate(item);
  // The count wraps, so three quarter turns are followed by 0.
  item->data->rotation = (item->data->rotation + 1) % 4;
  item->SetPivot();
  // A piece that has a cell glides back to its centre after the pivot change; one without a cell
  // is snapped to the nearest one.
  if (grids.count(item->data->curPos) != 0) engine::DOAnchorPos(item->rectTrans.get(), grids[item->data->curPos], animTime);
  else OnPuzzleMove(item, true);
  if (group) group->OnRotate(item);
  if (item->img) {
    auto turn = engine::DOLocalRotate(item->img->transform(), engine::Vector3(0, 0, item->data->rotation * 90.0f),
                                      animTime, engine::RotateMode::Fast);
    if (group) {
      engine::Ref<PuzzleItem> held(item);
      std::weak_ptr<CompletePuzzle> weak = group;
      // The tween may finish after the group or the piece is gone. The weak pointer does not
      // prolong the group's life, and both are tested before use.
      turn->OnComplete([held, weak] {
        auto g = weak.lock();
        if (g && held) g->OnRotateEnd(held.get());
      });
    }
  }
  CheckComplete(item);
}

void PuzzleManager::CheckComplete(PuzzleItem* optItem) {
  // Links name board cells, not home cells: pieces now lying in adjacent cells are compared,
  // wherever they belong. Pieces in the tray are in no cell list and are passed over.
  for (const Link& link : links) {
    // Copies: joining never changes the cell lists, but the lists must not move under the loop.
    const std::vector<engine::Ref<PuzzleItem>> as = curPuzzles[link.item1];
    const std::vector<engine::Ref<PuzzleItem>> bs = curPuzzles[link.item2];
    for (const auto& p1 : as) {
      for (const auto& p2 : bs) {
        if (!p1 || !p2) continue;
        // cp is read anew for each pair, so a join made earlier in this pass is already seen here.
        if (p1->cp && p1->cp == p2->cp) continue;
        if (p1->data->rotation != p2->data->rotation) continue;
        // The home offset is turned by the shared rotation and must equal the offset on the board.
        // Homes (1, 0) and (2, 0) differ by (-1, 0); at rotation 1 that becomes (0, -1), so pieces
        // at (3, 1) and (3, 2) match. Small whole numbers are exact in float, so == is enough.
        const Vector2 expected = RotateVector2(
            static_cast<Vector2>(Vector2Int(p1->data->oriPos.x - p2->data->oriPos.x, p1->data->oriPos.y - p2->data->oriPos.y)),
            p1->data->rotation);
        const Vector2 actual = static_cast<Vector2>(
            Vector2Int(p1->data->curPos.x - p2->data->curPos.x, p1->data->curPos.y - p2->data->curPos.y));
        if (expected == actual) CheckCp(p1.get(), p2.get());
      }
    }
  }

  // Solved means one group holding every piece, for example 12 members on a 4 x 3 board.
  if (completePuzzles.size() == 1 && completePuzzles.front()->items.size() == static_cast<size_t>(col) * static_cast<size_t>(row)) {
    isAllComplete = true;
    // The callback may destroy the board (or the piece): the saved progress is still dropped,
    // and nothing of the board is read after it.
    const std::string key = CacheKey();
    const engine::Ref<PuzzleManager> self(this);
    const engine::Ref<PuzzleItem> moved(optItem);
    if (onPuzzleComplete) {
      // A copy is called because destroying the board inside the callback would also destroy the
      // member function object while it runs.
      std::function<void()> callback = onPuzzleComplete;
      callback();
    }
    if (engine::PlayerPrefs::HasKey(key)) engine::PlayerPrefs::DeleteKey(key);
    if (!self) return;
    // Null if the callback destroyed the piece, which the last step below allows for.
    optItem = moved.get();
  }

  // Orders the groups from fewest members to most; equal sizes keep their order. SetDepth is then
  // called in that sequence.
  SortTolerant(completePuzzles, [](const std::shared_ptr<CompletePuzzle>& a, const std::shared_ptr<CompletePuzzle>& b) {
    return a->CompareTo(*b) > 0;
  });
  for (const auto& group : completePuzzles) {
    group->CheckComplete();
    group->SetDepth();
  }
  // Done after the groups' depths are set, so a loose piece just moved is drawn above its
  // siblings.
  if (optItem && !optItem->cp) optItem->transform()->SetAsLastSibling();
}

// Joins two matching pieces, reusing an existing group where there is one. The local shared
// pointers keep both groups alive after one is dropped from the list.
void PuzzleManager::CheckCp(PuzzleItem* p1, PuzzleItem* p2) {
  if (!p1 || !p2) return;
  std::shared_ptr<CompletePuzzle> g1 = p1->cp, g2 = p2->cp;
  if (g1 && g2) {
    if (g1 == g2) return;
    // The absorbed group leaves the board's list, otherwise the solved test would still count two
    // groups.
    std::erase(completePuzzles, g2);
    g1->Merge(*g2);
  } else if (g1) {
    g1->Add(p2, false);
  } else if (g2) {
    g2->Add(p1, false);
  } else {
    // The group has to be owned by a shared pointer before Add is called, since its type can hand
    // out shared pointers to itself.
    auto group = std::make_shared<CompletePuzzle>();
    completePuzzles.push_back(group);
    group->Add(p1, false);
    group->Add(p2, false);
  }
}

// Scans all centres. On a tie the strict comparison keeps the first in map order, so the lower row
// wins, then the left column. With no cells it returns kNoCell.
Vector2Int PuzzleManager::GetNearestGrid(const Vector2& pos) const {
  Vector2Int best = kNoCell;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& [cell, centre] : grids) {
    const float d = Vector2::Distance(pos, centre);
    if (d < bestDistance) {
      bestDistance = d;
      best = cell;
    }
  }
  return best;
}

// Turns counter-clockwise by r quarter turns, in line with the image angle of rotation * 90: (1,
// 0) becomes (0, 1), (-1, 0) and (0, -1) for r = 1, 2 and 3. Other values return v unchanged.
Vector2 PuzzleManager::RotateVector2(const Vector2& v, int r) {
  switch (r) {
    case 1: return Vector2(-v.y, v.x);
    case 2: return Vector2(-v.x, -v.y);
    case 3: return Vector2(v.y, -v.x);
    default: return v;
  }
}

// Saves on entering the pause, not on resuming, as a mobile system may end a paused app without a
// quit call.
void PuzzleManager::OnApplicationPause(bool paused) {
  if (paused) SaveCurData();
}
void PuzzleManager::OnApplicationQuit() { SaveCurData(); }

// Releases only the turned copy; the picture passed to InitPuzzle stays with its caller.
void PuzzleManager::OnDestroy() {
  if (ownTex_) engine::Object::Destroy(ownTex_.get());
}

}  // namespace vantaro
