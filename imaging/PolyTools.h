#pragma once
// PolyTools: the polygon operations behind the mask images. A polygon is a closed ring of points
// (the last joins the first); pixel positions are whole numbers.
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"

namespace vantaro {

class PolyTools {
 public:
  // Every whole-number position strictly inside the polygon's bounding box scan (from trunc(min)
  // + 1 up to max, inclusive) that IsInPolygon accepts, row by row from the bottom. Empty for
  // fewer than 3 points.
  static std::vector<engine::Vector2Int> FillPolygon(const std::vector<engine::Vector2>& mwp);
  // The same positions, only those with 0 <= x < width and 0 <= y < height: the scan itself stays
  // inside that window, so a polygon reaching far beyond it costs no more than the window.
  static std::vector<engine::Vector2Int> FillPolygonWithin(const std::vector<engine::Vector2>& mwp, int width, int height);
  // The bounding box of the points. Throws std::invalid_argument for an empty polygon.
  static void PloygonEnvelope(engine::Vector2& minP, engine::Vector2& maxP, const std::vector<engine::Vector2>& mwp);
  // Crossing count of an upward ray over half-open edge ranges: points on a left or bottom
  // boundary are inside, on a right or top boundary outside. False for an empty polygon.
  static bool IsInPolygon(const engine::Vector2& p, const std::vector<engine::Vector2>& mwp);
};

}  // namespace vantaro
