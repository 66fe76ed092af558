#pragma once
// BoxCollider: a box of `size` around `center`, in the object's local space.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  static void DeclareFields(FieldList<BoxCollider>& f);

  Vector3 center;
  Vector3 size = Vector3::one();

  Bounds bounds() const override;

 protected:
  bool IntersectShape(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

}  // namespace engine
