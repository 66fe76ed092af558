#pragma once
// BlurImage: a raw image that shows a blurred copy of a picture handed to it (a frosted
// background). The result texture is remade per picture and released with the image.
#include <memory>

#include "engine/asset/RenderTexture.h"
#include "engine/json/Fields.h"
#include "engine/object/Ref.h"
#include "engine/ui/RawImage.h"
#include "imaging/MyScalableBlur.h"

namespace vantaro {

class BlurImage : public engine::RawImage {
 public:
  std::string typeName() const override { return "BlurImage"; }
  static void DeclareFields(engine::FieldList<BlurImage>& f);

  std::unique_ptr<MyScalableBlur> blurAlgorithm;
  engine::Ref<engine::RenderTexture> blurredTex;
  ScalableBlurConfig BlurConfig;
  int32_t Downsample = 0;
  bool Inited = false;

  // Shows `tex` blurred and destroys it (the caller hands the picture over).
  void SetBlurTexture(engine::Texture* tex);
  void Init();
  void CreateRT(int width, int height);

  void OnDestroy() override;
};

}  // namespace vantaro
