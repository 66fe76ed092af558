/*
 * Supplies what the drawable UI elements share: a rectangle to draw in, the lookup of their canvas
 * and the pointer hit test.
 */
#include "engine/ui/Graphic.h"

#include "engine/asset/Material.h"
#include "engine/json/Fields.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

void Graphic::DeclareFields(FieldList<Graphic>& f) {
  f("color", &Graphic::color)("raycastTarget", &Graphic::raycastTarget)("material", &Graphic::material)(
      "mirrorHorizontal", &Graphic::mirrorHorizontal);
}

void Graphic::Awake() {
  // The hit test and the sizing code work on a RectTransform, so an object with another kind of
  // transform gets one here.
  if (dynamic_cast<RectTransform*>(transform()) == nullptr) gameObject()->AddComponent<RectTransform>();
}

// Null while the object's transform is not a RectTransform.
RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const { return Canvas::Of(gameObject()); }

bool Graphic::Raycast(const Vector2& screenPoint, const Camera* eventCamera) const {
  if (!CanvasGroup::BlocksRaycastsAt(gameObject())) return false;
  return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

}  // namespace engine
