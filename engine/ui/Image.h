#pragma once
// Image: shows a sprite (or a plain colour without one) in its rectangle.
#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

class Image : public Graphic {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

  std::string typeName() const override { return "Image"; }
  static void DeclareFields(FieldList<Image>& f);

  Ref<Sprite> sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  float fillAmount = 1.0f;  // 0..1, for Filled

  // The sprite's size in pixels.
  void SetNativeSize() override;
};

}  // namespace engine
