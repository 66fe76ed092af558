#pragma once
// Conversions between screen points and UI rectangles. `camera` is the camera that shows the
// rectangle's canvas; null stands for a canvas drawn straight onto the screen (canvas units are
// pixels, the canvas lies in the plane z = 0 and is seen along +z).
#include <optional>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Ray.h"

namespace engine {

class Camera;
class RectTransform;

class RectTransformUtility {
 public:
  static Ray ScreenPointToRay(const Camera* camera, const Vector2& screenPoint);
  // The point of the rectangle's plane under the screen point, in world space; none when the ray
  // runs parallel to the plane or the plane lies behind the camera.
  static std::optional<Vector3> ScreenPointToWorldPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                                   const Camera* camera);
  // The same point in the rectangle's own space (origin at its pivot), x and y.
  static std::optional<Vector2> ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                                   const Camera* camera);
  static bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint, const Camera* camera);
  static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint);
};

}  // namespace engine
