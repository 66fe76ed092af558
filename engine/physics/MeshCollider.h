#pragma once
// MeshCollider: a mesh as a collider. By triangles (the default) a ray meets the front faces of
// the triangles (back faces too when Physics::queriesHitBackfaces is set); `convex` makes it the
// solid convex hull of the mesh, met from any side. Without a mesh of its own it takes the mesh of the
// MeshFilter on its object.
//
// A flat mesh's hull is the flat outline of its triangles (exact for a convex outline).
#include <cstdint>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshCollider final : public Collider {
 public:
  static void DeclareFields(FieldList<MeshCollider>& f);

  Mesh* sharedMesh() const;
  void SetSharedMesh(Mesh* mesh);
  bool convex = false;

  Bounds bounds() const override;

 protected:
  bool IntersectShape(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

 private:
  // The configured mesh as a scene field; none stands for the MeshFilter's (so copies keep taking it).
  Ref<Mesh> meshField() const { return meshAssigned_ ? mesh_ : Ref<Mesh>(); }
  void SetMeshField(Ref<Mesh> mesh) {
    mesh_ = mesh;
    meshAssigned_ = static_cast<bool>(mesh);
  }
  const std::vector<HullPlane>& ConvexPlanes(const Mesh& mesh) const;
  bool IntersectTriangles(const Mesh& mesh, const Ray& ray, float maxDistance, RaycastHit& hit) const;
  bool IntersectConvex(const Mesh& mesh, const Ray& ray, float maxDistance, RaycastHit& hit) const;

  Ref<Mesh> mesh_;
  bool meshAssigned_ = false;
  // The convex planes, cached for one mesh version.
  mutable Ref<Mesh> planesMesh_;
  mutable uint64_t planesVersion_ = 0;
  mutable std::vector<HullPlane> planes_;
};

}  // namespace engine
