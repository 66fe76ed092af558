#pragma once
// Bounds: an axis-aligned box given by its centre and extents (half its size).
#include <optional>
#include <string>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Ray.h"

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;

  Bounds() = default;
  Bounds(const Vector3& center, const Vector3& size) : center(center), extents(size * 0.5f) {}
  static Bounds MinMax(const Vector3& min, const Vector3& max) {
    Bounds b;
    b.SetMinMax(min, max);
    return b;
  }

  Vector3 size() const { return extents * 2.0f; }
  void SetSize(const Vector3& size) { extents = size * 0.5f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMin(const Vector3& m) { SetMinMax(m, max()); }
  void SetMax(const Vector3& m) { SetMinMax(min(), m); }
  void SetMinMax(const Vector3& min, const Vector3& max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
  }

  void Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
  void Encapsulate(const Bounds& other) {
    Encapsulate(other.center - other.extents);
    Encapsulate(other.center + other.extents);
  }
  // Grows the size by `amount` along every axis.
  void Expand(float amount) { extents = extents + Vector3(amount, amount, amount) * 0.5f; }
  void Expand(const Vector3& amount) { extents = extents + amount * 0.5f; }

  // Edges included.
  bool Contains(const Vector3& point) const;
  bool Intersects(const Bounds& other) const;
  // The distance along the ray to where it enters the box (0 when it starts inside).
  std::optional<float> IntersectRay(const Ray& ray) const;
  Vector3 ClosestPoint(const Vector3& point) const;
  float SqrDistance(const Vector3& point) const;

  // The axis-aligned box around this box carried through `m` (an affine transform).
  Bounds Transformed(const Matrix4x4& m) const;

  std::string ToString() const;
  friend bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
};

}  // namespace engine
