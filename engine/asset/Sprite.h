#pragma once
// Sprite: a rectangle of a texture with a pivot, as UI images show it.
#include <string>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/object/Object.h"
#include "engine/object/Ref.h"

namespace engine {

class Texture2D;

class Sprite final : public Object {
 public:
  static constexpr float kDefaultPixelsPerUnit = 100.0f;

  // `rect` in pixels of `texture` (origin bottom-left); `pivot` normalised to the rectangle
  // ((0, 0) its lower-left corner, (0.5, 0.5) its centre). Null (with an error) when the texture
  // is null or the rectangle does not lie inside it.
  static Sprite* Create(Texture2D* texture, const Rect& rect, const Vector2& pivot,
                        float pixelsPerUnit = kDefaultPixelsPerUnit,
                        const Vector4& border = Vector4());

  Sprite(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
         const Vector4& border);

  // Null once the texture is destroyed.
  Texture2D* texture() const;
  const Rect& rect() const { return rect_; }
  // The pivot in pixels from the rectangle's lower-left corner.
  Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Nine-slice borders in pixels: left, bottom, right, top.
  const Vector4& border() const { return border_; }
  // The rectangle in texture units (0..1).
  Rect uvRect() const;

  Object* CloneObject() const override;

 private:
  Ref<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
  Vector4 border_;
};

}  // namespace engine
