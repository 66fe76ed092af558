// Saved progress of a puzzle: SaveCurData and LoadCache of PuzzleManager.
#include "engine/json/Json.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "puzzle/CacheData.h"
#include "puzzle/CompletePuzzle.h"
#include "puzzle/PuzzleItem.h"
#include "puzzle/PuzzleManager.h"

namespace vantaro {

using engine::Vector2;
using engine::Vector2Int;

// Joined groups are written first, then loose pieces lying on a cell; pieces in the tray are left
// out and so stay there on restore. A finished puzzle is not saved.
void PuzzleManager::SaveCurData() {
  if (isAllComplete) return;
  CacheData cache;
  for (const auto& group : completePuzzles) {
    PuzzleItem* reference = nullptr;
    std::vector<Vector2Int> other;
    for (const auto& m : group->items) {
      if (!m) continue;
      // The first member on a cell stands for the group. The rest need just their home cells,
      // because LoadCache works out their places with CompletePuzzle::Offset.
      if (!reference && IsCell(m->data->curPos)) reference = m.get();
      else other.push_back(m->data->oriPos);
    }
    // Without a member on a cell the group has no anchor; returning here leaves the previously
    // stored text as it was.
    if (!reference) {
      engine::Log::Error("出错了！！！！");
      return;
    }
    cache.ps.push_back({reference->data->curPos, reference->data->oriPos, reference->data->rotation, std::move(other)});
  }
  for (const auto& [cell, item] : puzzles) {
    if (!item || item->data->isInPool || item->cp) continue;
    // A piece on no cell is being pulled out of the tray right now; it goes back there on restore.
    if (!IsCell(item->data->curPos)) continue;
    // The missing list marks a loose piece, for which LoadCache makes no group.
    cache.ps.push_back({item->data->curPos, item->data->oriPos, item->data->rotation, std::nullopt});
  }
  engine::PlayerPrefs::SetString(CacheKey(), engine::json::Write(cache));
}

namespace {
// Turns at once, without a tween. Callers set the anchored position afterwards, since SetPivot
// moves the point that position refers to.
void Turn(PuzzleItem& piece, int rotation) {
  piece.data->rotation = rotation;
  piece.SetPivot();
  if (piece.img) piece.img->transform()->SetLocalEulerAngles(engine::Vector3(0, 0, rotation * 90.0f));
}
}  // namespace

// Needs the pieces and cells to exist already, and runs before the tray list is shuffled and
// shown, so restored pieces do not appear in it.
void PuzzleManager::LoadCache() {
  const std::string key = CacheKey();
  if (!engine::PlayerPrefs::HasKey(key)) return;
  std::string error;
  const auto cache = engine::json::TryRead<CacheData>(engine::PlayerPrefs::GetString(key), &error);
  if (!cache) {
    engine::Log::Warning("PuzzleManager: the saved progress " + key + " cannot be read (" + error + "); starting afresh");
    return;
  }
  auto piece = [this](const Vector2Int& home) -> PuzzleItem* {
    auto found = puzzles.find(home);
    // The tray test lets a piece be taken once: a second mention of the same home cell finds
    // nothing.
    return found != puzzles.end() && found->second && found->second->data->isInPool ? found->second.get() : nullptr;
  };
  auto takeOut = [this](PuzzleItem& p) {
    p.gameObject()->SetActive(true);
    TakeOutOfTray(p.data);
    p.data->isInPool = false;
  };
  for (const CaChePuzzleData& e : cache->ps) {
    // Entries that name no piece of this board, a piece already placed, or no cell are skipped:
    // the piece stays in the tray.
    PuzzleItem* p = piece(e.oriPos);
    if (!p || !HasCell(e.curPos)) continue;
    takeOut(*p);
    p->data->curPos = e.curPos;
    // Brings any stored number into 0 to 3: -1 gives 3 and 5 gives 1.
    Turn(*p, ((e.rotation % 4) + 4) % 4);
    p->rectTrans->SetAnchoredPosition(grids[e.curPos]);
    curPuzzles[e.curPos].emplace_back(p);
    if (!e.other) continue;
    auto group = std::make_shared<CompletePuzzle>();
    completePuzzles.push_back(group);
    group->Add(p, false);
    for (const Vector2Int& o : *e.other) {
      PuzzleItem* m = piece(o);
      if (!m) continue;
      takeOut(*m);
      group->Add(m, false);
      Turn(*m, p->data->rotation);
      // If the reference with home (2, 2) lies on (4, 3) at rotation 1, a member with home (3, 2)
      // has the offset (0, 1) and goes to (4, 4).
      const Vector2Int d = CompletePuzzle::Offset(*m, *p);
      const Vector2Int t(p->data->curPos.x + d.x, p->data->curPos.y + d.y);
      if (HasCell(t)) {
        AddToCell(m, t);
        m->rectTrans->SetAnchoredPosition(grids[t]);
      } else {
        m->data->curPos = kNoCell;
        m->rectTrans->SetAnchoredPosition(p->rectTrans->anchoredPosition() + static_cast<Vector2>(d) * gridSize);
      }
    }
  }
}

}  // namespace vantaro
