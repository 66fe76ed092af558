#pragma once
// SphereCollider: a sphere of `radius` around `center` (local space). Under non-uniform scale it
// stays a sphere, scaled by the largest of the three scale factors.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
 public:
  static void DeclareFields(FieldList<SphereCollider>& f);

  Vector3 center;
  float radius = 0.5f;

  Bounds bounds() const override;
  Vector3 worldCenter() const;
  float worldRadius() const;

 protected:
  bool IntersectShape(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

}  // namespace engine
