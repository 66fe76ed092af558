#pragma once
// CanvasScaler: the scale factor of its root canvas. With ScaleWithScreenSize the canvas keeps
// the reference resolution's proportions: screen size over reference size, matched on the width
// (0), the height (1) or between them in log space (MatchWidthOrHeight), or the smaller (Expand)
// or larger (Shrink) of the two.
#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"

namespace engine {

class CanvasScaler : public MonoBehaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  std::string typeName() const override { return "CanvasScaler"; }
  static void DeclareFields(FieldList<CanvasScaler>& f);

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  float scaleFactor = 1.0f;  // ConstantPixelSize
  Vector2 referenceResolution{1920.0f, 1080.0f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 1.0f;

  // Screen pixels per canvas unit for a screen (or camera view) of that size.
  float ScaleFor(float width, float height) const;
};

}  // namespace engine
