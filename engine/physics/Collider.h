#pragma once
// Collider: a shape that ray casts meet, placed by its object's transform (position, rotation and
// scale, non-uniform included). Colliders of objects inactive in the hierarchy, or disabled, are
// not met. A ray that starts inside a shape does not meet it.
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/Component.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Bounds.h"
#include "engine/render/Ray.h"

namespace engine {

class Collider : public Behaviour {
 public:
  ~Collider() override;
  static void DeclareFields(FieldList<Collider>& f);

  // The world-space box around the shape.
  virtual Bounds bounds() const = 0;
  // This collider alone, whatever its layer or state: the nearest point within maxDistance.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  bool isTrigger = false;

  // Every live collider, in creation order.
  static const std::vector<Collider*>& all();

 protected:
  Collider();
  // The shape test in world space; `ray.direction` has length one. Fills point, normal, distance
  // and the mesh members of `hit`.
  virtual bool IntersectShape(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
};

}  // namespace engine
