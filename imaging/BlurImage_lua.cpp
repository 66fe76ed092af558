/*
 * Exposes the blur configuration and the blurred image to scripts, wiring script properties to the
 * C++ objects so that a script can tune a blur and hand over a picture.
 */
#include "imaging/BlurImage.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterBlurImageLua(script::State& state) {
  // An iteration count out of bounds is accepted here; it throws only when a blur runs.
  script::Class<ScalableBlurConfig>(state, "ScalableBlurConfig")
      .Base<engine::Object>()
      .Constructor([] { return engine::New<ScalableBlurConfig>(); })
      .Property("radius", [](const ScalableBlurConfig& c) { return c.values.radius; },
                [](ScalableBlurConfig& c, float v) { c.values.radius = v; })
      .Property("iteration", [](const ScalableBlurConfig& c) { return c.values.iteration; },
                [](ScalableBlurConfig& c, int v) { c.values.iteration = v; })
      .Property("maxDepth", [](const ScalableBlurConfig& c) { return c.values.maxDepth; },
                [](ScalableBlurConfig& c, int v) { c.values.maxDepth = v; });
  // Reading BlurConfig goes through Config(), which makes the image's own configuration when none
  // is set, so image.BlurConfig.radius = 9 works on a fresh image.
  script::Class<BlurImage>(state, "BlurImage")
      .Base<engine::RawImage>()
      .Method("SetBlurTexture", &BlurImage::SetBlurTexture)
      .Property("BlurConfig", [](BlurImage& self) { return self.Config(); },
                [](BlurImage& self, ScalableBlurConfig* config) { self.BlurConfig = config; })
      .Field("Downsample", &BlurImage::Downsample)
      .ReadOnlyField("blurredTex", &BlurImage::blurredTex);
}

}  // namespace vantaro
