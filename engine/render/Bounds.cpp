/*
 * Answers containment, overlap, ray and distance queries on an axis-aligned box by comparing
 * against the corners min() and max(), which are worked out from centre and extents on each call.
 * Transformed skips the corners and carries the centre and extents through directly.
 */
#include "engine/render/Bounds.h"

#include <cmath>
#include <limits>
#include <utility>

namespace engine {

bool Bounds::Contains(const Vector3& p) const {
  const Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  const Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

// Narrows the stretch tNear..tFar to the part of the ray between each pair of faces. With a box
// from -1 to 1 and a ray from z = -5 along +z, the z axis gives 4..6, so 4 is returned.
std::optional<float> Bounds::IntersectRay(const Ray& ray) const {
  const Vector3 lo = min(), hi = max();
  // Starting at 0 drops whatever lies behind the origin.
  float tNear = 0.0f;
  float tFar = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const float o = ray.origin[axis], d = ray.direction[axis];
    // A ray parallel to these faces would divide by almost zero; it misses unless its origin lies
    // between them.
    if (std::fabs(d) < 1e-12f) {
      if (o < lo[axis] || o > hi[axis]) return std::nullopt;
      continue;
    }
    float t0 = (lo[axis] - o) / d, t1 = (hi[axis] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
    if (tNear > tFar) return std::nullopt;
  }
  return tNear;
}

Vector3 Bounds::ClosestPoint(const Vector3& p) const { return Vector3::Max(min(), Vector3::Min(max(), p)); }

float Bounds::SqrDistance(const Vector3& p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }

Bounds Bounds::Transformed(const Matrix4x4& m) const {
  // Centre carried as a point; each new half-extent sums the absolute matrix row times the old ones.
  Bounds out;
  out.center = m.MultiplyPoint3x4(center);
  for (int r = 0; r < 3; ++r)
    out.extents[r] = std::fabs(m(r, 0)) * extents.x + std::fabs(m(r, 1)) * extents.y + std::fabs(m(r, 2)) * extents.z;
  return out;
}

std::string Bounds::ToString() const { return "Center: " + center.ToString() + ", Extents: " + extents.ToString(); }

}  // namespace engine
