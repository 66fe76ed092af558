/*
 * Maps screen points to UI rectangles by casting a ray and cutting it with the rectangle's plane.
 * The tests build on each other: containment uses the local point, which uses the world point, and
 * an empty result at any step means no hit.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, const Vector2& screenPoint) {
  if (camera != nullptr) return camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f));
  // Starts 100 units in front of the canvas plane z = 0, so a plane placed further forward than
  // that is behind the ray and gives no point.
  return Ray(Vector3(screenPoint.x, screenPoint.y, -100.0f), Vector3::forward());
}

std::optional<Vector3> RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect,
                                                                                const Vector2& screenPoint,
                                                                                const Camera* camera) {
  if (rect == nullptr) return std::nullopt;
  const Ray ray = ScreenPointToRay(camera, screenPoint);
  const Vector3 normal = rect->rotation() * Vector3::back();
  const Vector3 origin = rect->position();
  const float facing = Vector3::Dot(ray.direction, normal);
  // A ray almost parallel to the plane would make the division below blow up.
  if (std::fabs(facing) < 1e-8f) return std::nullopt;
  // For an unrotated canvas at z = 0 without a camera, facing is -1 and the dot product -100, so
  // the distance is 100.
  const float distance = Vector3::Dot(origin - ray.origin, normal) / facing;
  if (distance < 0.0f) return std::nullopt;
  return ray.GetPoint(distance);
}

std::optional<Vector2> RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect,
                                                                                const Vector2& screenPoint,
                                                                                const Camera* camera) {
  const std::optional<Vector3> world = ScreenPointToWorldPointInRectangle(rect, screenPoint, camera);
  if (!world) return std::nullopt;
  const Vector3 local = rect->InverseTransformPoint(*world);
  return Vector2(local.x, local.y);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                                        const Camera* camera) {
  const std::optional<Vector2> local = ScreenPointToLocalPointInRectangle(rect, screenPoint, camera);
  // Tested in local space, so rotated and scaled rectangles work too.
  return local && rect->rect().Contains(*local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint) {
  if (camera == nullptr) return Vector2(worldPoint.x, worldPoint.y);
  const Vector3 screen = camera->WorldToScreenPoint(worldPoint);
  return Vector2(screen.x, screen.y);
}

}  // namespace engine
