/*
 * Meets rays with a sphere in world space. The world centre and world radius are worked out afresh
 * from the transform, and both the bounding box and the ray test build on them, so the two agree.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/object/Transform.h"

namespace engine {

void SphereCollider::DeclareFields(FieldList<SphereCollider>& f) {
  f.Inherit<Collider>();
  f("center", &SphereCollider::center)("radius", &SphereCollider::radius);
}

Vector3 SphereCollider::worldCenter() const { return transform()->TransformPoint(center); }

float SphereCollider::worldRadius() const {
  const Vector3 s = transform()->lossyScale();
  // A radius of 0.5 under scale (1, -3, 2) gives 0.5 * 3 = 1.5.
  return std::fabs(radius) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds SphereCollider::bounds() const {
  const float r = worldRadius();
  return Bounds(worldCenter(), Vector3(2.0f * r, 2.0f * r, 2.0f * r));
}

bool SphereCollider::IntersectShape(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Vector3 c = worldCenter();
  const float r = worldRadius();
  if (r <= 0.0f) return false;
  const Vector3 oc = ray.origin - c;
  const float b = Vector3::Dot(oc, ray.direction);
  const float cc = Vector3::Dot(oc, oc) - r * r;
  if (cc < 0.0f) return false;  // starts inside
  const float disc = b * b - cc;
  if (disc < 0.0f) return false;
  // The smaller root is the entry point. The formula takes the direction to have length one: from
  // 5 units before a unit sphere, b = -5, cc = 24, disc = 1 and t = 4.
  const float t = -b - std::sqrt(disc);
  if (t < 0.0f || t > maxDistance) return false;
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  hit.normal = ((hit.point - c) / r).normalized();
  return true;
}

}  // namespace engine
