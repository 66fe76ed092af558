/*
 * Declares the fields of a textured graphic and sizes its rectangle to the part of the texture it
 * shows.
 */
#include "engine/ui/RawImage.h"

#include "engine/asset/Material.h"
#include "engine/asset/Texture.h"
#include "engine/json/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {


void RawImage::DeclareFields(FieldList<RawImage>& f) {
  f.Inherit<Graphic>();
  f("texture", &RawImage::texture)("uvRect", &RawImage::uvRect);
}

void RawImage::SetNativeSize() {
  const Texture* t = texture.get();
  RectTransform* rt = rectTransform();
  if (t == nullptr || rt == nullptr) return;
  // With both anchors equal the parent's size drops out, and sizeDelta is the size itself.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(Vector2(t->width() * uvRect.width, t->height() * uvRect.height));
}

}  // namespace engine
