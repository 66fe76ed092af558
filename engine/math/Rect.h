/*
 * Both types store a corner and a signed size and work out edges, centre and hit tests from them
 * on each call, so no derived value can go stale. They treat negative sizes differently. Rect
 * reports its edges as stored and puts them in order only when a caller passes allowInverse, while
 * RectInt orders them inside its edge accessors, so its tests accept either sign.
 */
#pragma once
// Axis-aligned rectangles: Rect (float) and RectInt. y grows upward, so yMin is the bottom edge.
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_)
      : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(const Vector2& position, const Vector2& size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect zero() { return {}; }
  // Corners are not reordered: MinMaxRect(1, 2, 4, 6) has width 3 and height 4, but swapping the
  // corners gives -3 and -4.
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }

  // Edge setters move one edge and keep the opposite one in place.
  void SetXMin(float v) { float old = xMax(); x = v; width = old - x; }
  // The old top must be read before y changes, since yMax() is computed from y. With y 2 and
  // height 4, SetYMin(3) leaves height 3 and the top still at 6.
  void SetYMin(float v) { float old = yMax(); y = v; height = old - y; }
  void SetXMax(float v) { width = v - x; }
  void SetYMax(float v) { height = v - y; }
  void SetMin(const Vector2& v) { SetXMin(v.x); SetYMin(v.y); }
  void SetMax(const Vector2& v) { SetXMax(v.x); SetYMax(v.y); }
  void SetPosition(const Vector2& v) { x = v.x; y = v.y; }
  // The stored corner stays put, so the centre shifts. To reach a given size and centre, set the
  // size first, because SetCenter uses the current size.
  void SetSize(const Vector2& v) { width = v.x; height = v.y; }
  // Moves the rectangle, keeping its size.
  void SetCenter(const Vector2& c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }
  void Set(float newX, float newY, float newWidth, float newHeight) {
    x = newX; y = newY; width = newWidth; height = newHeight;
  }

  // Min edges inside, max edges outside, so adjacent rectangles never both contain a point.
  constexpr bool Contains(const Vector2& p) const {
    // With a negative width xMax() lies below xMin(), so no point passes both x tests; height
    // works the same way.
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
  }
  constexpr bool Contains(const Vector3& p) const { return Contains(Vector2(p.x, p.y)); }
  // With allowInverse, a rectangle of negative width or height counts as its mirror image.
  constexpr bool Contains(const Vector3& p, bool allowInverse) const {
    return allowInverse ? OrderedMinMax().Contains(p) : Contains(p);
  }
  // Whether the interiors intersect (touching edges do not overlap).
  constexpr bool Overlaps(const Rect& other) const {
    return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
           other.yMin() < yMax();
  }
  constexpr bool Overlaps(const Rect& other, bool allowInverse) const {
    // Both sides are put in order, because each edge test assumes min below max for this rectangle
    // and for the other.
    return allowInverse ? OrderedMinMax().Overlaps(other.OrderedMinMax()) : Overlaps(other);
  }

  // Point for normalised coordinates (0..1 across the rectangle, clamped) and back.
  static Vector2 NormalizedToPoint(const Rect& r, const Vector2& normalized) {
    // With x 10 and width 20, a normalised x of 0.25 lands on 15, and PointToNormalized takes 15
    // back to 0.25.
    return {Mathf::Lerp(r.x, r.xMax(), normalized.x), Mathf::Lerp(r.y, r.yMax(), normalized.y)};
  }
  static Vector2 PointToNormalized(const Rect& r, const Vector2& point) {
    return {Mathf::InverseLerp(r.x, r.xMax(), point.x), Mathf::InverseLerp(r.y, r.yMax(), point.y)};
  }

  // "(x:0.00, y:0.00, width:1.00, height:1.00)".
  std::string ToString() const;
  std::string ToString(int decimals) const;

 private:
  // The same area with a non-negative size, returned as a copy: x 5 with width -3 has edges 5 and
  // 2, so it becomes x 2 with width 3.
  constexpr Rect OrderedMinMax() const {
    return MinMaxRect(Mathf::Min(xMin(), xMax()), Mathf::Min(yMin(), yMax()),
                      Mathf::Max(xMin(), xMax()), Mathf::Max(yMin(), yMax()));
  }
};

// Exact, field by field.
constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const Rect& r);

struct RectInt {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  constexpr RectInt() = default;
  constexpr RectInt(int x_, int y_, int width_, int height_)
      : x(x_), y(y_), width(width_), height(height_) {}
  constexpr RectInt(const Vector2Int& position, const Vector2Int& size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  // The edges are ordered here, so xMin() can differ from x: x 5 with width -3 gives xMin() 2 and
  // xMax() 5.
  constexpr int xMin() const { return Mathf::Min(x, x + width); }
  constexpr int yMin() const { return Mathf::Min(y, y + height); }
  constexpr int xMax() const { return Mathf::Max(x, x + width); }
  constexpr int yMax() const { return Mathf::Max(y, y + height); }
  constexpr Vector2Int position() const { return {x, y}; }
  constexpr Vector2Int size() const { return {width, height}; }
  // Dividing by 2.0f keeps the half of an odd size: x 0 with width 3 has its centre at 1.5.
  constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }

  // Swapped corners are stored as a negative size, which the edge accessors then put in order.
  void SetMinMax(const Vector2Int& min, const Vector2Int& max) {
    x = min.x; y = min.y; width = max.x - min.x; height = max.y - min.y;
  }
  // Min edges inside, max edges outside.
  constexpr bool Contains(const Vector2Int& p) const {
    return p.x >= xMin() && p.y >= yMin() && p.x < xMax() && p.y < yMax();
  }
  constexpr bool Overlaps(const RectInt& other) const {
    return other.xMin() < xMax() && other.xMax() > xMin() && other.yMin() < yMax() &&
           other.yMax() > yMin();
  }
  // Shrinks (or empties, keeping the position inside) to fit within `bounds`.
  void ClampToBounds(const RectInt& bounds) {
    // The new corner goes into nx and ny first, because the size steps below still need the old x
    // and y.
    int nx = Mathf::Max(Mathf::Min(bounds.xMax(), x), bounds.xMin());
    int ny = Mathf::Max(Mathf::Min(bounds.yMax(), y), bounds.yMin());
    // x + width - nx is what remains to the right of the new corner: with bounds 0 to 10, x -2 and
    // width 5, nx is 0 and the width becomes 3. A rectangle wholly to the left has a negative
    // remainder, raised to 0. One starting at 12 gets nx 10, and the outer Min leaves it no width.
    width = Mathf::Min(bounds.xMax() - nx, Mathf::Max(0, x + width - nx));
    height = Mathf::Min(bounds.yMax() - ny, Mathf::Max(0, y + height - ny));
    x = nx;
    y = ny;
  }

  std::string ToString() const;
};

constexpr bool operator==(const RectInt& a, const RectInt& b) {
  // Stored fields are compared, not edges, so x 5 with width -3 and x 2 with width 3 are unequal
  // although they cover the same span.
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const RectInt& a, const RectInt& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const RectInt& r);

}  // namespace engine
