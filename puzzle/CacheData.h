#pragma once
// The stored form of a puzzle's progress: one entry per group (its reference member on a cell and
// the home cells of the others), then one per loose piece on the board.
#include <optional>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Vector2Int.h"

namespace vantaro {

struct CaChePuzzleData {
  engine::Vector2Int curPos;
  engine::Vector2Int oriPos;
  int rotation = 0;
  std::optional<std::vector<engine::Vector2Int>> other;  // null for a loose piece
  static void DeclareFields(engine::FieldList<CaChePuzzleData>& f) {
    f("curPos", &CaChePuzzleData::curPos)("oriPos", &CaChePuzzleData::oriPos)("rotation", &CaChePuzzleData::rotation)(
        "other", &CaChePuzzleData::other);
  }
};

struct CacheData {
  std::vector<CaChePuzzleData> ps;
  static void DeclareFields(engine::FieldList<CacheData>& f) { f("ps", &CacheData::ps); }
};

}  // namespace vantaro
