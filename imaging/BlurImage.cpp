/*
 * Turns a picture handed over by the caller into a blurred render texture that this component owns
 * and shows. SetBlurTexture prepares the blur once, remakes the result to fit the picture, draws
 * into it, and only then destroys the picture, which the blur still reads.
 */
#include "imaging/BlurImage.h"

#include <algorithm>
#include <stdexcept>

namespace vantaro {

void BlurImage::DeclareFields(engine::FieldList<BlurImage>& f) {
  f("Downsample", &BlurImage::Downsample);
}

void BlurImage::Init() {
  // BlurConfig is copied on the first call only.
  if (Inited) return;
  blurAlgorithm = std::make_unique<MyScalableBlur>();
  blurAlgorithm->Init(BlurConfig);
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
}

}  // namespace vantaro
