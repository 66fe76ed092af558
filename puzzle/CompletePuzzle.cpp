/*
 * Keeps a joined group rigid by deriving the other members' cells and positions from one piece,
 * the one held or tapped. The board changes that piece's record first and then calls in here, so
 * OnMove and OnRotate read its new cell and rotation and bring the rest along through Offset. A
 * turn is split in three: OnStartRotate hangs the images together, OnRotate settles the data, and
 * OnRotateEnd gives the images back. Members may hang off the board, in which case they carry
 * kNoCell and only their position keeps the shape.
 */
#include "puzzle/CompletePuzzle.h"

#include "engine/object/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "puzzle/PuzzleItem.h"
#include "puzzle/PuzzleManager.h"
#include "puzzle/PuzzleMask.h"

namespace vantaro {

using engine::Vector2;
using engine::Vector2Int;

// The home-cell difference is turned by the reference's rotation. With homes (3, 2) and (2, 2) the
// difference is (1, 0); at rotation 1 it becomes (0, 1), so the member sits one cell above the
// reference. The values are whole numbers, so the casts back to int lose nothing.
Vector2Int CompletePuzzle::Offset(const PuzzleItem& member, const PuzzleItem& reference) {
  const Vector2 d = PuzzleManager::RotateVector2(
      static_cast<Vector2>(Vector2Int(member.data->oriPos.x - reference.data->oriPos.x,
                                      member.data->oriPos.y - reference.data->oriPos.y)),
      reference.data->rotation);
  return Vector2Int(static_cast<int>(d.x), static_cast<int>(d.y));
}

// PuzzleItem::CompareTo may answer 1 in both directions, which std::sort does not allow, hence the
// tolerant sort. A pair with an empty reference counts as already in order.
void CompletePuzzle::Sort() {
  SortTolerant(items, [](const engine::Ref<PuzzleItem>& a, const engine::Ref<PuzzleItem>& b) {
    return a && b && a->CompareTo(*b) > 0;
  });
}

// The group must already be owned by a shared_ptr, because shared_from_this depends on it. Edge
// flags come from the home cell, not the current one, so they stay true wherever the group is
// moved. Without a board both sizes are 0 and the right and top tests compare with -1, which no
// home cell has.
void CompletePuzzle::Add(PuzzleItem* pi, bool isMarge) {
  PuzzleManager* board = PuzzleManager::Existing();
  const int cols = board && board->pm ? board->pm->col : 0;
  const int rows = board && board->pm ? board->pm->row : 0;
  const Vector2Int home = pi->data->oriPos;
  if (home.x == 0) hasleft = true;
  else if (home.x == cols - 1) hasright = true;
  if (home.y == 0) hasbotton = true;
  else if (home.y == rows - 1) hastop = true;
  pi->cp = shared_from_this();
  items.emplace_back(pi);
  // A merge adds many members and sorts once at its end.
  if (!isMarge) Sort();
}

// Add repoints each member's cp to this group. The argument must be another group, since adding to
// the list being walked would invalidate the loop, and the caller must keep it alive until the
// loop ends.
void CompletePuzzle::Merge(CompletePuzzle& cp) {
  if (cp.isComplete) isComplete = true;
  for (const auto& member : cp.items)
    if (member) Add(member.get(), true);
  Sort();
}

void CompletePuzzle::OnPointerDown(PuzzleItem* item, engine::PointerEventData& eventData) {
  PuzzleManager* live = PuzzleManager::Existing();
  if (!live) return;  // the board is gone with its screen
  PuzzleManager& board = *live;
  for (const auto& m : items) {
    if (!m) continue;
    engine::Tweens::Kill(m->rectTrans.get(), true);
    if (board.onDragPuzzleParent) m->rectTrans->SetParent(board.onDragPuzzleParent.get(), true);
    // The held piece is skipped because its own OnPointerDown starts its drag, with isWithOther
    // false.
    if (m.get() != item) m->OnPointerDownWithOther(eventData);
  }
}

void CompletePuzzle::OnPointerUp(PuzzleItem* item, engine::PointerEventData& eventData) {
  PuzzleManager* live = PuzzleManager::Existing();
  if (!live) return;  // the board is gone with its screen
  PuzzleManager& board = *live;
  for (const auto& m : items) {
    if (!m) continue;
    // The held piece is moved back here too; PuzzleItem::Release changes the parent itself only
    // for a piece without a group.
    if (board.puzzleBgTrans) m->rectTrans->SetParent(board.puzzleBgTrans.get(), true);
    if (m.get() != item) m->OnPointerUpWithOther(eventData, item);
  }
}

void CompletePuzzle::OnMove(PuzzleItem* item, bool cpForce) {
  PuzzleManager* live = PuzzleManager::Existing();
  if (!live) return;  // the board is gone with its screen
  PuzzleManager& board = *live;
  for (const auto& m : items) {
    if (!m || m.get() == item) continue;
    // The old cell list is found through curPos, so this has to come before curPos changes below.
    board.RemoveFromCell(m.get());
    const Vector2Int d = Offset(*m, *item);
    const Vector2Int t(item->data->curPos.x + d.x, item->data->curPos.y + d.y);
    const Vector2 off = static_cast<Vector2>(d) * board.gridSize;
    // With the held piece on (4, 1) and an offset of (1, 0) the target is (5, 1). If the board has
    // no such cell, the member is listed nowhere and is placed by offset times gridSize instead.
    if (IsCell(item->data->curPos) && board.HasCell(t)) {
      board.AddToCell(m.get(), t);
      if (cpForce) m->rectTrans->SetAnchoredPosition(board.grids[t]);
      else engine::DOAnchorPos(m->rectTrans.get(), board.grids[t], PuzzleManager::animTime);
    } else {
      m->data->curPos = kNoCell;
      if (cpForce) m->rectTrans->SetAnchoredPosition(item->rectTrans->anchoredPosition() + off);
      else engine::DOAnchorPos(m->rectTrans.get(), board.Grid(item->data->curPos) + off, PuzzleManager::animTime);
    }
  }
}

void CompletePuzzle::OnStartRotate(PuzzleItem* item) {
  // Without this image the board starts no tween, and OnRotateEnd would not be called to give the
  // other images back.
  if (!item->img) return;
  for (const auto& m : items) {
    if (!m || m.get() == item || !m->img) continue;
    // Hung under the tapped piece's image, the others are carried round by the single tween that
    // turns it.
    m->img->transform()->SetParent(item->img->transform(), true);
  }
}

void CompletePuzzle::OnRotate(PuzzleItem* item) {
  PuzzleManager* live = PuzzleManager::Existing();
  if (!live) return;  // the board is gone with its screen
  PuzzleManager& board = *live;
  for (const auto& m : items) {
    if (!m || m.get() == item) continue;
    // Rotation comes first because SetPivot reads it, and the pivot comes before the position
    // because the anchored position places the pivot.
    m->data->rotation = item->data->rotation;
    m->SetPivot();
    board.RemoveFromCell(m.get());
    const Vector2Int d = Offset(*m, *item);
    const Vector2Int t(item->data->curPos.x + d.x, item->data->curPos.y + d.y);
    Vector2 target;
    if (IsCell(item->data->curPos) && board.HasCell(t)) {
      board.AddToCell(m.get(), t);
      target = board.grids[t];
    } else {
      m->data->curPos = kNoCell;
      target = board.Grid(item->data->curPos) + static_cast<Vector2>(d) * board.gridSize;
    }
    m->rectTrans->SetAnchoredPosition(target);
  }
}

void CompletePuzzle::OnRotateEnd(PuzzleItem* item) {
  for (const auto& m : items) {
    if (!m || m.get() == item || !m->img) continue;
    m->img->transform()->SetParent(m->transform(), true);
    // Having turned under another parent, the image gets its exact angle and a zero offset again.
    m->img->transform()->SetLocalEulerAngles(engine::Vector3(0, 0, item->data->rotation * 90.0f));
    m->img->rectTransform()->SetAnchoredPosition(Vector2(0, 0));
  }
}

void CompletePuzzle::CheckComplete() {
  if (isComplete || items.empty() || !items.front()) return;
  // One member speaks for the group: the others share its rotation and keep their offset from it.
  const PuzzleData& f = *items.front()->data;
  if (f.oriPos == f.curPos && f.rotation == 0 && ((hasright && hasleft) || (hastop && hasbotton))) isComplete = true;
}

void CompletePuzzle::SetDepth() {
  // Each call puts its piece in front of the earlier ones in the sibling list, so the members end
  // up in reverse order.
  for (const auto& m : items)
    if (m) m->transform()->SetAsFirstSibling();
}

}  // namespace vantaro
