/*
 * Meets a ray with a box by carrying the ray into the object's local space, where the box is
 * axis-aligned, and narrowing an interval of the ray against each pair of faces. The distance
 * found locally is applied to the world ray as it stands, so the ray's parameter must mean the
 * same in both spaces, even under scale.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/physics/ShapeMath.h"

namespace engine {

void BoxCollider::DeclareFields(FieldList<BoxCollider>& f) {
  f.Inherit<Collider>();
  f("center", &BoxCollider::center)("size", &BoxCollider::size);
}

Bounds BoxCollider::bounds() const { return Bounds(center, size).Transformed(transform()->localToWorldMatrix()); }

bool BoxCollider::IntersectShape(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  physics_detail::LocalRay local;
  if (!physics_detail::ToLocal(*transform(), ray, local)) return false;
  // A negative size would put lo above hi and make every slab test fail.
  const Vector3 half(std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f);
  const Vector3 lo = center - half, hi = center + half;
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = local.origin[axis], d = local.direction[axis];
    if (std::fabs(d) < 1e-12f) {
      if (o < lo[axis] || o > hi[axis]) return false;
      continue;
    }
    // From origin 2 with direction -1 and faces at -0.5 and 0.5, t0 is 2.5 and t1 is 1.5, so the
    // swap puts the near face first.
    float t0 = (lo[axis] - o) / d, t1 = (hi[axis] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tEnter) {
      tEnter = t0;
      enterAxis = axis;
    }
    tExit = std::min(tExit, t1);
    if (tEnter > tExit) return false;
  }
  // Starting inside (or parallel to every face) is no hit.
  if (enterAxis < 0 || tEnter < 0.0f || tEnter > maxDistance) return false;
  Vector3 n;
  n[enterAxis] = local.direction[enterAxis] > 0.0f ? -1.0f : 1.0f;
  hit.distance = tEnter;
  hit.point = ray.GetPoint(tEnter);
  hit.normal = physics_detail::NormalToWorld(local.worldToLocal, n);
  return true;
}

}  // namespace engine
