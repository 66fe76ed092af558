/*
 * Turns a screen or view size into one scale factor, either fixed or derived from the ratio to the
 * reference resolution.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/json/Fields.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {


void CanvasScaler::DeclareFields(FieldList<CanvasScaler>& f) {
  f("uiScaleMode", &CanvasScaler::uiScaleMode)("scaleFactor", &CanvasScaler::scaleFactor)(
      "referenceResolution", &CanvasScaler::referenceResolution)("screenMatchMode", &CanvasScaler::screenMatchMode)(
      "matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

float CanvasScaler::ScaleFor(float width, float height) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  // The ratios below divide by the reference size and feed log2, so sizes of zero or less fall
  // back to 1.
  if (width <= 0.0f || height <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  const float sx = width / referenceResolution.x;
  const float sy = height / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(sx, sy);
    case ScreenMatchMode::Shrink: return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // A geometric blend of the ratios: 3840 x 1080 against 1920 x 1080 gives sx = 2 and sy = 1, so
  // match 0.5 yields about 1.41 and match 1 yields 1.
  return std::exp2(std::log2(sx) * (1.0f - match) + std::log2(sy) * match);
}

}  // namespace engine
