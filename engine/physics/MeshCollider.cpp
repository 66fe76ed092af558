/*
 * Meets rays with a mesh in one of two ways: against its triangles, keeping the nearest, or
 * against a convex solid described by planes, keeping the stretch of the ray inside all of them.
 * Both work in local space and use the local parameter as the world distance. The planes are built
 * on the first convex query and kept until the mesh or its version changes, so a const query can
 * write to the cache.
 */
#include "engine/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/object/GameObject.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/Physics.h"
#include "engine/physics/ShapeMath.h"
#include "engine/render/MeshFilter.h"

namespace engine {

void MeshCollider::DeclareFields(FieldList<MeshCollider>& f) {
  f.Inherit<Collider>();
  f("sharedMesh", &MeshCollider::meshField, &MeshCollider::SetMeshField)("convex", &MeshCollider::convex);
}

// An assigned mesh wins even when it is null; the object's MeshFilter is consulted only while
// nothing has been assigned.
Mesh* MeshCollider::sharedMesh() const {
  if (meshAssigned_) return mesh_.get();
  const auto* filter = GetComponent<MeshFilter>();
  return filter ? filter->sharedMesh() : nullptr;
}

void MeshCollider::SetSharedMesh(Mesh* mesh) {
  mesh_ = mesh;
  meshAssigned_ = true;
}

Bounds MeshCollider::bounds() const {
  const Mesh* mesh = sharedMesh();
  // Without a mesh the bounds shrink to a point at the object's position.
  if (mesh == nullptr) return Bounds(transform()->position(), Vector3::zero());
  return mesh->bounds().Transformed(transform()->localToWorldMatrix());
}

bool MeshCollider::IntersectShape(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Mesh* mesh = sharedMesh();
  if (mesh == nullptr || mesh->vertices().empty()) return false;
  return convex ? IntersectConvex(*mesh, ray, maxDistance, hit) : IntersectTriangles(*mesh, ray, maxDistance, hit);
}

bool MeshCollider::IntersectTriangles(const Mesh& mesh, const Ray& ray, float maxDistance, RaycastHit& hit) const {
  physics_detail::LocalRay local;
  if (!physics_detail::ToLocal(*transform(), ray, local)) return false;
  const auto& v = mesh.vertices();
  const auto& tri = mesh.triangles();
  const bool backfaces = Physics::queriesHitBackfaces();
  // Shrinks with each accepted triangle, so later ones must be at least as near. At equal distance
  // the later triangle wins.
  float best = maxDistance;
  int bestTriangle = -1;
  float bestU = 0.0f, bestV = 0.0f;
  for (size_t i = 0; i + 2 < tri.size(); i += 3) {
    // Möller-Trumbore on the local ray.
    const Vector3& a = v[tri[i]];
    const Vector3 e1 = v[tri[i + 1]] - a, e2 = v[tri[i + 2]] - a;
    const Vector3 p = Vector3::Cross(local.direction, e2);
    const float det = Vector3::Dot(e1, p);
    // The ray runs along the triangle's plane, or the triangle has no area; dividing by det would
    // be meaningless.
    if (std::fabs(det) < 1e-12f) continue;
    // Front faces (clockwise from the front) have Cross(e1, e2) against the ray: det > 0 here.
    if (det < 0.0f && !backfaces) continue;
    const float inv = 1.0f / det;
    const Vector3 s = local.origin - a;
    // A little slack on the edges, so a ray along an edge shared by two triangles meets one of
    // them despite rounding.
    constexpr float kEdge = 1e-6f;
    // u and w are the weights of the second and third corners; the first corner has what remains
    // of one.
    const float u = Vector3::Dot(s, p) * inv;
    if (u < -kEdge || u > 1.0f + kEdge) continue;
    const Vector3 q = Vector3::Cross(s, e1);
    const float w = Vector3::Dot(local.direction, q) * inv;
    if (w < -kEdge || u + w > 1.0f + kEdge) continue;
    const float t = Vector3::Dot(e2, q) * inv;
    if (t < 0.0f || t > best) continue;
    best = t;
    bestTriangle = static_cast<int>(i / 3);
    bestU = u;
    bestV = w;
  }
  if (bestTriangle < 0) return false;
  const size_t i = static_cast<size_t>(bestTriangle) * 3;
  const Vector3& a = v[tri[i]];
  Vector3 n = Vector3::Cross(v[tri[i + 1]] - a, v[tri[i + 2]] - a);
  Vector3 worldNormal = physics_detail::NormalToWorld(local.worldToLocal, n);
  if (Vector3::Dot(worldNormal, ray.direction) > 0.0f) worldNormal = -worldNormal;  // a back face
  hit.distance = best;
  hit.point = ray.GetPoint(best);
  hit.normal = worldNormal;
  hit.triangleIndex = bestTriangle;
  // For u = 0.25 and w = 0.5 the weights are (0.25, 0.25, 0.5), in the order of the triangle's
  // indices.
  hit.barycentricCoordinate = Vector3(1.0f - bestU - bestV, bestU, bestV);
  const auto& uv = mesh.uv();
  // Interpolated only when there is one coordinate per vertex; otherwise textureCoord is left as
  // it came.
  if (uv.size() == v.size()) {
    hit.textureCoord = uv[tri[i]] * hit.barycentricCoordinate.x + uv[tri[i + 1]] * hit.barycentricCoordinate.y +
                       uv[tri[i + 2]] * hit.barycentricCoordinate.z;
  }
  return true;
}

// The returned reference is to the cache itself, so a later rebuild changes what it shows.
const std::vector<HullPlane>& MeshCollider::ConvexPlanes(const Mesh& mesh) const {
  if (planesMesh_.get() == &mesh && planesVersion_ == mesh.version()) return planes_;
  const auto& v = mesh.vertices();
  if (auto hull = ConvexHullPlanes(v)) {
    planes_ = std::move(*hull);
  } else {
    // A flat mesh: its plane from both sides, bounded by the triangle edges that have every
    // vertex on one side (the outline of a convex shape), and by its bounds below.
    planes_.clear();
    const auto& tri = mesh.triangles();
    Vector3 n;
    // Stops at the first triangle with area, whose normal serves for the whole flat mesh. If there
    // is none, only the bounds planes below are added.
    for (size_t i = 0; i + 2 < tri.size() && n == Vector3::zero(); i += 3)
      n = physics_detail::Unit(Vector3::Cross(v[tri[i + 1]] - v[tri[i]], v[tri[i + 2]] - v[tri[i]]));
    if (n != Vector3::zero()) {
      planes_.push_back({n, Vector3::Dot(n, v[tri[0]])});
      planes_.push_back({-n, -Vector3::Dot(n, v[tri[0]])});
      // Scales with the mesh, so rounding on the outline is forgiven alike for small and large
      // ones; the floor covers a mesh of almost no extent.
      const float tolerance = 1e-5f * std::max(mesh.bounds().extents.magnitude(), 1e-6f);
      for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
          const Vector3& a = v[tri[i + k]];
          // Lies in the mesh's plane, square to the edge. For an edge along (1, 0, 0) and n = (0,
          // 0, 1) it is (0, -1, 0), away from a third corner at positive y.
          const Vector3 out = physics_detail::Unit(Vector3::Cross(v[tri[i + (k + 1) % 3]] - a, n));
          if (out == Vector3::zero()) continue;
          float most = -1e30f, least = 1e30f;
          for (const Vector3& p : v) {
            const float d = Vector3::Dot(out, p - a);
            most = std::max(most, d);
            least = std::min(least, d);
          }
          // An edge with vertices well to both sides is interior and adds no plane. A triangle
          // wound against n gives an inward direction, which the second case turns round.
          if (most <= tolerance) planes_.push_back({out, Vector3::Dot(out, a)});
          else if (least >= -tolerance) planes_.push_back({-out, -Vector3::Dot(out, a)});
        }
      }
    }
  }
  // The bounds hold the hull; as planes they also close a flat mesh's solid at its edges.
  const Bounds box = mesh.bounds();
  const Vector3 lo = box.min(), hi = box.max();
  for (int axis = 0; axis < 3; ++axis) {
    Vector3 n;
    n[axis] = 1.0f;
    // The lower side is negated to keep the form dot(normal, x) <= offset: for lo = -2, the plane
    // {-n, 2} admits coordinates from -2 up.
    planes_.push_back({n, hi[axis]});
    planes_.push_back({-n, -lo[axis]});
  }
  // Recorded once the planes are complete; these two values are what the check at the top
  // compares.
  planesMesh_ = const_cast<Mesh*>(&mesh);
  planesVersion_ = mesh.version();
  return planes_;
}

bool MeshCollider::IntersectConvex(const Mesh& mesh, const Ray& ray, float maxDistance, RaycastHit& hit) const {
  physics_detail::LocalRay local;
  if (!physics_detail::ToLocal(*transform(), ray, local)) return false;
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  const HullPlane* entered = nullptr;
  for (const HullPlane& plane : ConvexPlanes(mesh)) {
    const float denom = Vector3::Dot(plane.normal, local.direction);
    // Zero or more when the origin is on the inner side of the plane.
    const float room = plane.offset - Vector3::Dot(plane.normal, local.origin);
    if (std::fabs(denom) < 1e-12f) {
      if (room < 0.0f) return false;  // outside this face and running along it
      continue;
    }
    const float t = room / denom;
    // Against the normal the ray is coming in, so the latest such crossing is the entry; along it
    // the ray is leaving, and the earliest exit counts. On a tie the earlier plane in the list
    // supplies the normal.
    if (denom < 0.0f) {
      if (t > tEnter) {
        tEnter = t;
        entered = &plane;
      }
    } else {
      tExit = std::min(tExit, t);
    }
    // Equality must pass: a flat mesh's two opposite planes are crossed at the same t, for example
    // 5 and 5, and that is still a hit.
    if (tEnter > tExit) return false;
  }
  // A negative entry means the ray starts inside the solid or already past it.
  if (entered == nullptr || tEnter < 0.0f || tEnter > maxDistance) return false;
  hit.distance = tEnter;
  hit.point = ray.GetPoint(tEnter);
  hit.normal = physics_detail::NormalToWorld(local.worldToLocal, entered->normal);
  return true;
}

}  // namespace engine
