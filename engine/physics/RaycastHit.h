#pragma once
// RaycastHit: where a ray met a collider. An empty hit (nothing met) is all zero and names no
// collider.
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Ref.h"

namespace engine {

class Collider;
class Transform;

struct RaycastHit {
  Vector3 point;
  Vector3 normal;  // of the surface, length one
  float distance = 0.0f;
  // For mesh colliders by triangles: the triangle (its first index / 3), the barycentric
  // coordinate of the point in it and the texture coordinate there (zero without uvs); -1 and
  // zero otherwise.
  int triangleIndex = -1;
  Vector3 barycentricCoordinate;
  Vector2 textureCoord;
  Ref<Collider> colliderRef;

  Collider* collider() const;
  // The collider's transform, or null.
  Transform* transform() const;
};

}  // namespace engine
