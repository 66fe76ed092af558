/*
 * Declares an image's stored fields on top of those of Graphic, and fits its rectangle to its
 * sprite.
 */
#include "engine/ui/Image.h"

#include "engine/asset/Material.h"
#include "engine/asset/Sprite.h"
#include "engine/json/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {


void Image::DeclareFields(FieldList<Image>& f) {
  f.Inherit<Graphic>();
  f("sprite", &Image::sprite)("type", &Image::type)("preserveAspect", &Image::preserveAspect)(
      "fillAmount", &Image::fillAmount);
}

void Image::SetNativeSize() {
  const Sprite* s = sprite.get();
  RectTransform* rt = rectTransform();
  if (s == nullptr || rt == nullptr) return;
  // Anchors that coincide span nothing, so the size delta set next is the whole size: a 64 by 32
  // sprite gives 64 by 32.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(s->rect().size());
}

}  // namespace engine
