#pragma once
// BlurImage: a raw image that shows a blurred copy of a picture handed to it (a frosted
// background). The result texture is remade per picture and released with the image.
//
// BlurConfig refers to a configuration asset: scripts change it in place (image.BlurConfig.radius
// = 9) or point it at a shared one, and every later blur reads it. A scene gives the values as a
// record ({"radius": 2, "iteration": 3, "maxDepth": 4}); the image then holds a configuration of
// its own, as it does when nothing configured one, and releases that with itself.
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
  engine::Ref<ScalableBlurConfig> BlurConfig;
  int32_t Downsample = 0;
  bool Inited = false;

  // The configuration in use: BlurConfig, or a default one the image makes (and owns) first.
  ScalableBlurConfig* Config();
  // The record form of the configuration, as scene files and copies read and write it.
  BlurSettings ConfigValues() const;
  void SetConfigValues(BlurSettings values);

  // Shows `tex` blurred and destroys it (the caller hands the picture over). A configuration out of
  // bounds throws std::invalid_argument first, and the caller keeps the picture.
  void SetBlurTexture(engine::Texture* tex);
  void Init();
  void CreateRT(int width, int height);

  void OnDestroy() override;

 private:
  engine::Ref<ScalableBlurConfig> ownConfig_;
};

}  // namespace vantaro
