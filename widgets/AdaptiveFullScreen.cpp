/*
 * Gives a raw image the largest size that keeps its texture's proportions within a given area.
 * Awake looks up both components and fits to the whole screen; SetImageSize goes through the same
 * FitInto with a reduced area. The fit is computed only on these calls.
 */
#include "widgets/AdaptiveFullScreen.h"

#include "engine/asset/Texture.h"
#include "engine/object/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace vantaro {


void AdaptiveFullScreen::Awake() {
  rectTransform = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(transform()));
  rawImage = engine::Ref<engine::RawImage>(GetComponent<engine::RawImage>());
  FitInto(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
}

// Margins that use up the whole screen leave a zero or negative area, which FitInto ignores.
void AdaptiveFullScreen::SetImageSize(const engine::Vector2& offset) {
  FitInto(static_cast<float>(engine::Screen::width()) - 2.0f * offset.x,
          static_cast<float>(engine::Screen::height()) - 2.0f * offset.y);
}

void AdaptiveFullScreen::FitInto(float w, float h) {
  engine::RawImage* image = rawImage.get();
  engine::RectTransform* rect = rectTransform.get();
  const engine::Texture* texture = image ? image->texture.get() : nullptr;
  // No picture, or nothing to fit into: the size stays as it is.
  if (rect == nullptr || texture == nullptr || texture->height() <= 0 || texture->width() <= 0 || h <= 0.0f ||
      w <= 0.0f)
    return;
  // A 1000x500 texture (a = 2) in 1920x1080 (about 1.78) is limited by width and becomes 1920x960.
  const float a = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
  if (a < w / h) rect->SetSizeDelta(engine::Vector2(a * h, h));
  else rect->SetSizeDelta(engine::Vector2(w, w / a));
}

}  // namespace vantaro
