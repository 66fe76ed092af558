#include "imaging/BlurImage.h"

#include <algorithm>
#include <stdexcept>

namespace vantaro {

void BlurImage::DeclareFields(engine::FieldList<BlurImage>& f) {
  f("BlurConfig", &BlurImage::ConfigValues, &BlurImage::SetConfigValues)("Downsample", &BlurImage::Downsample);
}

ScalableBlurConfig* BlurImage::Config() {
  if (ScalableBlurConfig* c = BlurConfig.get()) return c;
  if (!ownConfig_) ownConfig_ = engine::New<ScalableBlurConfig>();
  BlurConfig = ownConfig_;
  return BlurConfig.get();
}

BlurSettings BlurImage::ConfigValues() const {
  const ScalableBlurConfig* c = BlurConfig.get();
  return c != nullptr ? c->values : BlurSettings{};
}

void BlurImage::SetConfigValues(BlurSettings values) {
  // Values given to this image alone: they go to its own configuration, never into a shared one.
  if (!ownConfig_) ownConfig_ = engine::New<ScalableBlurConfig>();
  ownConfig_->values = values;
  BlurConfig = ownConfig_;
}

void BlurImage::Init() {
  if (Inited) return;
  blurAlgorithm = std::make_unique<MyScalableBlur>();
  blurAlgorithm->Init(Config());
  Inited = true;
}

void BlurImage::CreateRT(int width, int height) {
  if (blurredTex) {
    blurredTex->Release();
    engine::Object::Destroy(blurredTex.get());
  }
  // Shifts of 31 or more (or negative ones) have no meaning for a 32-bit size: kept in range.
  const int shift = std::clamp(Downsample, 0, 30);
  // Each Downsample step halves both sides: 1080 x 1920 with Downsample 2 gives 270 x 480.
  auto* rt = engine::New<engine::RenderTexture>(std::max(1, width >> shift), std::max(1, height >> shift), 0);
  rt->SetAntiAliasing(1);
  rt->SetUseMipMap(false);
  rt->SetFilterMode(engine::FilterMode::Bilinear);
  rt->Create();
  blurredTex = rt;
}

void BlurImage::SetBlurTexture(engine::Texture* tex) {
  if (tex == nullptr) throw std::invalid_argument("SetBlurTexture: no texture");
  Init();
  // The configuration as it is now: a script may have pointed BlurConfig elsewhere since.
  ScalableBlurConfig* config = Config();
  config->values.Check();
  blurAlgorithm->Init(config);
  CreateRT(tex->width(), tex->height());
  blurAlgorithm->Blur(*tex, *blurredTex);
  texture = blurredTex.get();
  engine::Object::Destroy(tex);
}

void BlurImage::OnDestroy() {
  RawImage::OnDestroy();
  if (blurredTex) {
    blurredTex->Release();
    engine::Object::Destroy(blurredTex.get());
  }
  blurredTex = nullptr;
  blurAlgorithm.reset();
  if (ownConfig_) engine::Object::Destroy(ownConfig_.get());
  ownConfig_ = nullptr;
}

}  // namespace vantaro
