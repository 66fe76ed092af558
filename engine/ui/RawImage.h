#pragma once
// RawImage: shows a texture (a picture, a render texture) through a rectangle of its texture
// coordinates.
#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Texture;

class RawImage : public Graphic {
 public:
  std::string typeName() const override { return "RawImage"; }
  static void DeclareFields(FieldList<RawImage>& f);

  Ref<Texture> texture;
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

  // The texture's size in pixels times the uv rectangle's size.
  void SetNativeSize() override;
};

}  // namespace engine
