/*
 * Exposes the blur's settings and the image component to scripts. A script sets BlurConfig and
 * Downsample before calling SetBlurTexture; blurredTex is read-only because the component itself
 * creates, replaces and destroys that texture.
 */
#include "imaging/BlurImage.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterBlurImageLua(script::State& state) {
  script::Class<ScalableBlurConfig>(state, "ScalableBlurConfig")
      .Constructor(script::Ctor<ScalableBlurConfig>())
      .Field("radius", &ScalableBlurConfig::radius)
      .Field("iteration", &ScalableBlurConfig::iteration)
      .Field("maxDepth", &ScalableBlurConfig::maxDepth);
  script::Class<BlurImage>(state, "BlurImage")
      .Base<engine::RawImage>()
      .Method("SetBlurTexture", &BlurImage::SetBlurTexture)
      .Field("BlurConfig", &BlurImage::BlurConfig)
      .Field("Downsample", &BlurImage::Downsample)
      .ReadOnlyField("blurredTex", &BlurImage::blurredTex);
}

}  // namespace vantaro
