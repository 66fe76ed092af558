// Physics as scripts see it: Physics (ray casts and settings), RaycastHit and the colliders.
// Ray casts give their hit as an extra result: `local ok, hit = Physics.Raycast(ray, 100, mask)`.
// Registering it also registers the collider components by name.
#include <optional>
#include <tuple>
#include <vector>

#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "script/Lua.h"

namespace script::detail {

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::MeshCollider;
using engine::Physics;
using engine::Ray;
using engine::RaycastHit;
using engine::SphereCollider;
using engine::Vector3;

using HitResult = std::tuple<bool, RaycastHit>;

// Shared by both script forms of Physics.Raycast, so the defaults live in one place. An absent
// maxDistance becomes infinity and an absent layerMask becomes DefaultRaycastLayers. Only absence
// triggers a default: a mask of 0 is passed on as 0, and a distance of 100 with no mask casts 100
// units on the default layers.
HitResult Cast(const Ray& ray, std::optional<float> maxDistance, std::optional<int> layerMask) {
  RaycastHit hit;
  const bool found = Physics::Raycast(ray, hit, maxDistance.value_or(Physics::kInfinity),
                                      layerMask.value_or(Physics::DefaultRaycastLayers));
  // Both values are returned on a miss too, so a script must test the boolean, not whether a hit
  // came back.
  return {found, hit};
}

// Fills in absent arguments by the same rules as Cast, but returns a list alone, with no boolean;
// a script tells a miss by the list being empty.
std::vector<RaycastHit> CastAll(const Ray& ray, std::optional<float> maxDistance, std::optional<int> layerMask) {
  return Physics::RaycastAll(ray, maxDistance.value_or(Physics::kInfinity),
                             layerMask.value_or(Physics::DefaultRaycastLayers));
}

// Collider is bound ahead of the three shapes that name it as their base; keep that order when
// adding a shape. Behaviour, the base of Collider, is not bound here.
void BindPhysics(State& s) {
  Class<RaycastHit>(s, "RaycastHit")
      .Constructor(Ctor<RaycastHit>())
      .Field("point", &RaycastHit::point)
      .Field("normal", &RaycastHit::normal)
      .Field("distance", &RaycastHit::distance)
      .Property("collider", &RaycastHit::collider)
      .Property("transform", &RaycastHit::transform)
      .Property("triangleIndex", [](const RaycastHit& h) { return h.triangleIndex; })
      .Property("barycentricCoordinate", [](const RaycastHit& h) { return h.barycentricCoordinate; })
      .Property("textureCoord", [](const RaycastHit& h) { return h.textureCoord; });

  // The layer constants have a getter and no setter, while the four settings pair both, so a
  // script's write changes the setting for every caller. IgnoreRaycastLayer is a mask bit (1
  // shifted by the layer number), usable directly as a layerMask. Each cast has two forms; the
  // second builds a Ray and forwards to the same helper.
  Class<Physics>(s, "Physics")
      .StaticProperty("DefaultRaycastLayers", [] { return Physics::DefaultRaycastLayers; })
      .StaticProperty("IgnoreRaycastLayer", [] { return Physics::IgnoreRaycastLayer; })
      .StaticProperty("AllLayers", [] { return Physics::AllLayers; })
      .StaticProperty("queriesHitTriggers", &Physics::queriesHitTriggers, &Physics::SetQueriesHitTriggers)
      .StaticProperty("queriesHitBackfaces", &Physics::queriesHitBackfaces, &Physics::SetQueriesHitBackfaces)
      .StaticProperty("autoSimulation", &Physics::autoSimulation, &Physics::SetAutoSimulation)
      .StaticProperty("autoSyncTransforms", &Physics::autoSyncTransforms, &Physics::SetAutoSyncTransforms)
      // (ray[, maxDistance[, layerMask]]) and (origin, direction[, maxDistance[, layerMask]]).
      .StaticMethod("Raycast", &Cast,
                    [](const Vector3& origin, const Vector3& direction, std::optional<float> maxDistance,
                       std::optional<int> layerMask) { return Cast(Ray(origin, direction), maxDistance, layerMask); })
      .StaticMethod("RaycastAll", &CastAll,
                    [](const Vector3& origin, const Vector3& direction, std::optional<float> maxDistance,
                       std::optional<int> layerMask) { return CastAll(Ray(origin, direction), maxDistance, layerMask); });

  Class<Collider>(s, "Collider")
      .Base<engine::Behaviour>()
      .Property("bounds", &Collider::bounds)
      .Field("isTrigger", &Collider::isTrigger)
      .Method("Raycast", [](const Collider& c, const Ray& ray, std::optional<float> maxDistance) {
        RaycastHit hit;
        const bool found = c.Raycast(ray, hit, maxDistance.value_or(Physics::kInfinity));
        // Same pair as Cast returns, so scripts read both kinds of ray cast alike.
        return HitResult(found, hit);
      });

  Class<BoxCollider>(s, "BoxCollider").Base<Collider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);

  Class<SphereCollider>(s, "SphereCollider")
      .Base<Collider>()
      .Field("center", &SphereCollider::center)
      .Field("radius", &SphereCollider::radius);

  // The mesh goes through a getter and setter because the collider also tracks whether a mesh was
  // assigned to it; convex is a plain member and is bound directly.
  Class<MeshCollider>(s, "MeshCollider")
      .Base<Collider>()
      .Property("sharedMesh", &MeshCollider::sharedMesh, [](MeshCollider& c, engine::Mesh* mesh) { c.SetSharedMesh(mesh); })
      .Field("convex", &MeshCollider::convex);
}

}  // namespace

// The entry point for other files, since BindPhysics has internal linkage.
void RegisterPhysics(State& state) {
  BindPhysics(state);
}

}  // namespace script::detail
