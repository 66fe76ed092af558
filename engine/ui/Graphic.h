#pragma once
// Graphic: a UI element that draws in its RectTransform (Image, RawImage, Text). Pointer rays hit
// it when raycastTarget is set and the point falls inside its rectangle (seen through the event
// camera, so rotation and scale count), unless a canvas group above it lets rays pass.
#include "engine/json/Fields.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {

class Camera;
class Canvas;
class Material;
class RectTransform;

class Graphic : public MonoBehaviour {
 public:
  static void DeclareFields(FieldList<Graphic>& f);

  Color color = Color::white();
  bool raycastTarget = true;
  Ref<Material> material;
  // Drawn flipped left to right about the centre of its rectangle (the UI mirror effect).
  bool mirrorHorizontal = false;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;
  // Whether a ray through the screen point hits this graphic (its rectangle and canvas groups;
  // the caller checks raycastTarget, activity and the draw order).
  virtual bool Raycast(const Vector2& screenPoint, const Camera* eventCamera) const;
  // Sizes the rectangle to the graphic's own pixel size where it has one.
  virtual void SetNativeSize() {}

  void Awake() override;

 protected:
  Graphic() = default;
};

}  // namespace engine
