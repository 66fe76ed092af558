#pragma once
// AdaptiveFullScreen: sizes a raw image so that its texture fits the screen (at creation) or the
// screen minus margins (SetImageSize) without distortion.
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {
class RawImage;
class RectTransform;
}  // namespace engine

namespace vantaro {

class AdaptiveFullScreen : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "AdaptiveFullScreen"; }

  engine::Ref<engine::RectTransform> rectTransform;
  engine::Ref<engine::RawImage> rawImage;

  // Margins of offset.x left and right and offset.y top and bottom, in pixels.
  void SetImageSize(const engine::Vector2& offset);

  void Awake() override;

 private:
  void FitInto(float w, float h);
};

}  // namespace vantaro
