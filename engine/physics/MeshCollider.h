#pragma once
// MeshCollider: a mesh as a collider. By triangles (the default) a ray meets the front faces of
// the triangles (back faces too when Physics::queriesHitBackfaces is set); `convex` makes it the
// solid the mesh encloses, met from any side. Without a mesh of its own it takes the mesh of the
// MeshFilter on its object.
//
// The convex solid is cut from the mesh's bounds by the planes of its triangles that have the
// whole mesh behind them. For a convex mesh (spheres, boxes, most hull meshes) that is the mesh
// exactly; for a concave one it is the region the supporting faces and the bounds enclose, which
// holds the convex hull.
#include <cstdint>
#include <vector>

#include "engine/object/Ref.h"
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
  struct Plane {
    Vector3 normal;  // outward, length one
    float offset;    // inside: dot(normal, x) <= offset
  };
  // The configured mesh as a scene field; none stands for the MeshFilter's (so copies keep taking it).
  Ref<Mesh> meshField() const { return meshAssigned_ ? mesh_ : Ref<Mesh>(); }
  void SetMeshField(Ref<Mesh> mesh) {
    mesh_ = mesh;
    meshAssigned_ = static_cast<bool>(mesh);
  }
  const std::vector<Plane>& ConvexPlanes(const Mesh& mesh) const;
  bool IntersectTriangles(const Mesh& mesh, const Ray& ray, float maxDistance, RaycastHit& hit) const;
  bool IntersectConvex(const Mesh& mesh, const Ray& ray, float maxDistance, RaycastHit& hit) const;

  Ref<Mesh> mesh_;
  bool meshAssigned_ = false;
  // The convex planes, cached for one mesh version.
  mutable Ref<Mesh> planesMesh_;
  mutable uint64_t planesVersion_ = 0;
  mutable std::vector<Plane> planes_;
};

}  // namespace engine
