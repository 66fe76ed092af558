#pragma once
// CompletePuzzle: a group of board pieces joined in their correct relative placement. It moves,
// rotates and is dragged as one rigid unit around whichever member is held or tapped, records the
// picture edges it touches, and locks once it lies home, unrotated, spanning the picture from left
// to right or from bottom to top. Groups only grow. Groups are held by shared pointer (the
// board's list and each member's `cp`).
#include <memory>
#include <vector>

#include "engine/math/Vector2Int.h"
#include "engine/object/Ref.h"

namespace engine {
class PointerEventData;
}

namespace vantaro {

class PuzzleItem;

class CompletePuzzle : public std::enable_shared_from_this<CompletePuzzle> {
 public:
  std::vector<engine::Ref<PuzzleItem>> items;
  bool isComplete = false;
  bool hasleft = false;
  bool hasright = false;
  bool hastop = false;
  bool hasbotton = false;

  void Add(PuzzleItem* pi, bool isMarge);
  void Merge(CompletePuzzle& cp);
  void OnPointerDown(PuzzleItem* item, engine::PointerEventData& eventData);
  void OnPointerUp(PuzzleItem* item, engine::PointerEventData& eventData);
  void OnMove(PuzzleItem* item, bool cpForce);
  void OnStartRotate(PuzzleItem* item);
  void OnRotate(PuzzleItem* item);
  void OnRotateEnd(PuzzleItem* item);
  void CheckComplete();
  void SetDepth();
  // 1 when this group has more members than `other`, else -1 (never 0).
  int CompareTo(const CompletePuzzle& other) const { return items.size() > other.items.size() ? 1 : -1; }

  // The members placed rigidly around `reference`: the cell offset of `member` from it.
  static engine::Vector2Int Offset(const PuzzleItem& member, const PuzzleItem& reference);

 private:
  void Sort();
};

}  // namespace vantaro
