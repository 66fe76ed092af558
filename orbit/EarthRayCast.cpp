/*
 * Casts a camera ray through a screen point with no distance limit and all layer bits set,
 * throwing when there is no camera.
 */
#include <stdexcept>

#include "engine/physics/Physics.h"
#include "orbit/OrbitTools.h"

namespace vantaro {

engine::RaycastHit OrbitTools::EarthRayCastHit(engine::Camera* cam, engine::Vector2 screenPos, const std::string& layer) {
  (void)layer;
  if (!cam) throw std::invalid_argument("EarthRayCastHit: no camera");
  const engine::Ray ray = cam->ScreenPointToRay(engine::Vector3(screenPos.x, screenPos.y, 0.0f));
  engine::RaycastHit hit;
  // A miss returns a fresh record, whatever Raycast left in hit.
  if (!engine::Physics::Raycast(ray, hit, engine::Physics::kInfinity, ~0)) return engine::RaycastHit{};
  return hit;
}

}  // namespace vantaro
