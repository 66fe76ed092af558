/*
 * Keeps the list of live colliders and puts shared checks around each shape's own ray test.
 * Construction appends and destruction erases, which preserves creation order.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

namespace engine {
namespace {

// Built on first use, so a collider constructed during static initialization still finds it.
std::vector<Collider*>& Colliders() {
  static std::vector<Collider*> colliders;
  return colliders;
}

}  // namespace

Collider* RaycastHit::collider() const { return colliderRef.get(); }

Transform* RaycastHit::transform() const {
  const Collider* c = colliderRef.get();
  return c ? c->transform() : nullptr;
}

Collider::Collider() { Colliders().push_back(this); }
Collider::~Collider() { std::erase(Colliders(), this); }

const std::vector<Collider*>& Collider::all() { return Colliders(); }

void Collider::DeclareFields(FieldList<Collider>& f) { f("isTrigger", &Collider::isTrigger); }

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  // The negated comparison also turns away a NaN distance.
  if (!(maxDistance >= 0.0f) || ray.direction == Vector3::zero()) return false;
  // The shape fills a local result, so a miss leaves the caller's hit untouched.
  RaycastHit found;
  if (!IntersectShape(ray, maxDistance, found) || found.distance > maxDistance) return false;
  found.colliderRef = const_cast<Collider*>(this);
  hit = found;
  return true;
}

}  // namespace engine
