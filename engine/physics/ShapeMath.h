#pragma once
// Helpers the shape tests share: rays carried into a shape's local space and normals carried back.
#include <cmath>

#include "engine/math/Matrix4x4.h"
#include "engine/object/Transform.h"
#include "engine/render/Ray.h"

namespace engine::physics_detail {

// A world ray in local coordinates. The direction is not renormalised, so a local parameter t
// names the world point origin + t * direction: distances along it are world distances.
struct LocalRay {
  Vector3 origin;
  Vector3 direction;
  Matrix4x4 worldToLocal;
};

// False when the transform squashes the shape flat (a zero scale): such a shape is never met.
inline bool ToLocal(const Transform& t, const Ray& ray, LocalRay& out) {
  const Matrix4x4 toWorld = t.localToWorldMatrix();
  if (std::fabs(toWorld.determinant()) < 1e-12f) return false;
  out.worldToLocal = toWorld.inverse();
  out.origin = out.worldToLocal.MultiplyPoint3x4(ray.origin);
  out.direction = out.worldToLocal.MultiplyVector(ray.direction);
  return true;
}

// `v` scaled to length one however short it is (Vector3::normalized gives zero below 1e-5,
// which the normals of small triangles are); zero stays zero.
inline Vector3 Unit(const Vector3& v) {
  const float length = v.magnitude();
  return length > 0.0f ? v / length : Vector3::zero();
}

// A local surface normal in world space: through the inverse transpose, so it stays
// perpendicular to the surface under non-uniform scale.
inline Vector3 NormalToWorld(const Matrix4x4& worldToLocal, const Vector3& local) {
  const Vector3 n = Unit(local);
  Vector3 w;
  for (int i = 0; i < 3; ++i) w[i] = worldToLocal(0, i) * n.x + worldToLocal(1, i) * n.y + worldToLocal(2, i) * n.z;
  return Unit(w);
}

}  // namespace engine::physics_detail
