#include "imaging/PolyTools.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

namespace {

// The scan of FillPolygon over columns x0, x0 + 1, ... <= x1 and rows y0, ... <= y1 (whole numbers,
// in double so that a huge polygon cannot overflow the counters).
std::vector<Vector2Int> ScanPolygon(const std::vector<Vector2>& mwp, double x0, double x1, double y0, double y1) {
  std::vector<Vector2Int> filled;
  for (double y = y0; y <= y1; y += 1.0) {
    for (double x = x0; x <= x1; x += 1.0) {
      if (PolyTools::IsInPolygon(Vector2(static_cast<float>(x), static_cast<float>(y)), mwp)) {
        filled.emplace_back(static_cast<int>(x), static_cast<int>(y));
      }
    }
  }
  return filled;
}

}  // namespace

std::vector<Vector2Int> PolyTools::FillPolygon(const std::vector<Vector2>& mwp) {
  if (mwp.size() < 3) return {};
  Vector2 minP, maxP;
  PloygonEnvelope(minP, maxP, mwp);
  // Positions are 32-bit: the scan keeps to what a position can hold (beyond 2^53 a double
  // counter would no longer advance, and a cast beyond the int range is undefined).
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  return ScanPolygon(mwp, std::max(std::trunc(static_cast<double>(minP.x)) + 1.0, lo),
                     std::min(static_cast<double>(maxP.x), hi),
                     std::max(std::trunc(static_cast<double>(minP.y)) + 1.0, lo),
                     std::min(static_cast<double>(maxP.y), hi));
}

std::vector<Vector2Int> PolyTools::FillPolygonWithin(const std::vector<Vector2>& mwp, int width, int height) {
  if (mwp.size() < 3 || width <= 0 || height <= 0) return {};
  Vector2 minP, maxP;
  PloygonEnvelope(minP, maxP, mwp);
  // The unclipped scan starts at whole numbers, so clipping its start to 0 and its end to the last
  // pixel visits exactly the positions of the full scan that fall inside the window.
  const double x0 = std::max(std::trunc(static_cast<double>(minP.x)) + 1.0, 0.0);
  const double y0 = std::max(std::trunc(static_cast<double>(minP.y)) + 1.0, 0.0);
  const double x1 = std::min(static_cast<double>(maxP.x), static_cast<double>(width - 1));
  const double y1 = std::min(static_cast<double>(maxP.y), static_cast<double>(height - 1));
  return ScanPolygon(mwp, x0, x1, y0, y1);
}

}  // namespace vantaro
