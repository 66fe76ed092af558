/*
 * Answers ray queries by testing the ray against the colliders one after another, first against
 * the bounding box and then against the shape itself. One shared loop serves both kinds of query,
 * and its callback decides how far the search still reaches: the nearest-hit query shrinks the
 * range to each hit, the collect-all query keeps it whole. The settings are globals shared by the
 * whole process.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"

namespace engine {
namespace {

bool g_autoSimulation = true;
bool g_autoSyncTransforms = true;
bool g_queriesHitTriggers = true;
bool g_queriesHitBackfaces = false;

bool Castable(const Collider* c, int layerMask) {
  return c->isActiveAndEnabled() && LayerMask::Contains(layerMask, c->gameObject()->layer()) &&
         (!c->isTrigger || g_queriesHitTriggers);
}

// Calls `visit(collider, hit)` for each collider met within maxDistance; `visit` returns the
// distance limit for the rest of the search.
template <class Visit>
void Cast(const Ray& ray, float maxDistance, int layerMask, Visit visit) {
  // The negated test refuses a NaN distance along with negative ones, while zero passes.
  if (!(maxDistance >= 0.0f) || ray.direction == Vector3::zero()) return;
  // Copied: nothing a cast calls creates or destroys colliders, but the list must not move under it.
  const std::vector<Collider*> colliders = Collider::all();
  float limit = maxDistance;
  for (const Collider* c : colliders) {
    if (!Castable(c, layerMask)) continue;
    const std::optional<float> entry = c->bounds().IntersectRay(ray);
    // The box encloses the shape, so a box entered beyond the limit cannot hold a hit within it.
    if (!entry || *entry > limit) continue;
    RaycastHit hit;
    if (c->Raycast(ray, hit, limit)) limit = visit(hit);
  }
}

}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
  bool found = false;
  Cast(ray, maxDistance, layerMask, [&](const RaycastHit& h) {
    hit = h;
    found = true;
    // After hits at 8 and then 5 the limit is 5, and a box entered at 6 is skipped without a shape
    // test.
    return h.distance;
  });
  return found;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
  RaycastHit hit;
  return Raycast(ray, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
  std::vector<RaycastHit> hits;
  Cast(ray, maxDistance, layerMask, [&](const RaycastHit& h) {
    hits.push_back(h);
    return maxDistance;
  });
  // Hits arrive in collider order; the stable sort keeps that order among equal distances.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

bool Physics::queriesHitTriggers() { return g_queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool on) { g_queriesHitTriggers = on; }
bool Physics::queriesHitBackfaces() { return g_queriesHitBackfaces; }
void Physics::SetQueriesHitBackfaces(bool on) { g_queriesHitBackfaces = on; }

bool Physics::autoSimulation() { return g_autoSimulation; }
void Physics::SetAutoSimulation(bool on) { g_autoSimulation = on; }
bool Physics::autoSyncTransforms() { return g_autoSyncTransforms; }
void Physics::SetAutoSyncTransforms(bool on) { g_autoSyncTransforms = on; }

}  // namespace engine
