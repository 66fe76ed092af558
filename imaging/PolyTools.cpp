/*
 * Answers which whole-number positions a polygon covers. FillPolygon takes the bounding box from
 * PloygonEnvelope and asks IsInPolygon about each position in it, so its cost grows with box area
 * times number of points.
 */
#include "imaging/PolyTools.h"

#include <cmath>
#include <stdexcept>

namespace vantaro {

using engine::Vector2;
using engine::Vector2Int;

void PolyTools::PloygonEnvelope(Vector2& minP, Vector2& maxP, const std::vector<Vector2>& mwp) {
  if (mwp.empty()) throw std::invalid_argument("PloygonEnvelope: the polygon has no points");
  minP = maxP = mwp.front();
  for (size_t i = 1; i < mwp.size(); ++i) {
    const Vector2& p = mwp[i];
    if (p.x < minP.x) minP.x = p.x;
    if (p.y < minP.y) minP.y = p.y;
    if (p.x > maxP.x) maxP.x = p.x;
    if (p.y > maxP.y) maxP.y = p.y;
  }
}

bool PolyTools::IsInPolygon(const Vector2& p, const std::vector<Vector2>& mwp) {
  const size_t n = mwp.size();
  int crossings = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vector2& a = mwp[i];
    const Vector2& b = mwp[(i + 1) % n];
    // The half-open range counts a corner shared by two edges once when the outline passes through
    // it, and rules out a zero divisor below.
    const bool inRange = (a.x <= p.x && p.x < b.x) || (b.x <= p.x && p.x < a.x);
    if (!inRange) continue;  // vertical edges never get here
    const float y = a.y + (p.x - a.x) * (b.y - a.y) / (b.x - a.x);
    // In a square from (0, 0) to (4, 4), point (2, 2) lies below the top edge only: one crossing,
    // odd, so inside.
    if (p.y < y) ++crossings;
  }
  return (crossings & 1) != 0;
}

std::vector<Vector2Int> PolyTools::FillPolygon(const std::vector<Vector2>& mwp) {
  std::vector<Vector2Int> filled;
  if (mwp.size() < 3) return filled;
  Vector2 minP, maxP;
  PloygonEnvelope(minP, maxP, mwp);
  // Bounds in double so that a huge polygon cannot overflow the loop counters.
  const double x0 = std::trunc(static_cast<double>(minP.x)) + 1.0;
  // A lowest point at 2.5 starts the scan at 3.
  const double y0 = std::trunc(static_cast<double>(minP.y)) + 1.0;
  for (double y = y0; y <= maxP.y; y += 1.0) {
    for (double x = x0; x <= maxP.x; x += 1.0) {
      if (IsInPolygon(Vector2(static_cast<float>(x), static_cast<float>(y)), mwp)) {
        filled.emplace_back(static_cast<int>(x), static_cast<int>(y));
      }
    }
  }
  return filled;
}

}  // namespace vantaro
