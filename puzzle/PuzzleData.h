#pragma once
// The plain records of a puzzle: one piece's data, a pair of adjacent cells, and the picture
// window a puzzle may be cut from.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/object/Ref.h"
#include "engine/asset/Texture.h"

namespace engine {
class Texture;
}

namespace vantaro {

// The "no cell" marker: a piece in the tray, being pulled out, or hanging off the board.
inline constexpr engine::Vector2Int kNoCell{-9999, -9999};
// A cell is real unless it is the marker as a whole.
inline bool IsCell(const engine::Vector2Int& c) { return c.x != kNoCell.x || c.y != kNoCell.y; }

struct PuzzleData {
  engine::Rect rectUV;
  engine::Vector2Int oriPos;
  engine::Vector2Int curPos = kNoCell;
  engine::Vector2 centerOffset;
  int rotation = 0;
  bool isInPool = true;
  engine::Vector2 imgSize;
  engine::Ref<engine::Texture> maskTex;
};
using PuzzleDataPtr = std::shared_ptr<PuzzleData>;

struct Link {
  engine::Vector2Int item1;
  engine::Vector2Int item2;
};

struct PuzzleOffSetData {
  engine::Vector2 leftDown;
  engine::Vector2 rightTop;
  static void DeclareFields(engine::FieldList<PuzzleOffSetData>& f) {
    f("leftDown", &PuzzleOffSetData::leftDown)("rightTop", &PuzzleOffSetData::rightTop);
  }
};

// Sorts with a "comes after" test that need not be a consistent ordering (a.CompareTo(b) and
// b.CompareTo(a) may both say "after"): a merge sort only ever compares elements inside the range,
// so any answer gives some permutation of the input, never a crash or a read past the end.
template <class T, class After>
void SortTolerant(std::vector<T>& items, After after) {
  const size_t n = items.size();
  if (n < 2) return;
  std::vector<T> buffer(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n);
      const size_t hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = after(items[i], items[j]) ? items[j++] : items[i++];
      while (i < mid) buffer[k++] = items[i++];
      while (j < hi) buffer[k++] = items[j++];
    }
    items.swap(buffer);
  }
}

}  // namespace vantaro
