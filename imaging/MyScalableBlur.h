#pragma once
#include <functional>
// MyScalableBlur: a multi-pass blur through temporary render textures. The source is copied into
// a half-size target (crop pass), filtered down to deeper levels and back up, and filtered into
// the result, with a radius that grows with the result's resolution. The filtering is the shader
// "Hidden/EfficientBlur" (RegisterEfficientBlurShader).
#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Shader.h"
#include "engine/object/Ref.h"

namespace vantaro {

// The blur's configuration: base radius in texels at 1080 pixels, iteration count, maximum depth.
struct ScalableBlurConfig {
  float radius = 1.0f;
  int iteration = 3;
  int maxDepth = 4;
};

class MyScalableBlur {
 public:
  static constexpr int BLUR_PASS = 0;
  static constexpr int CROP_BLUR_PASS = 1;
  static constexpr const char* kShaderName = "Hidden/EfficientBlur";

  MyScalableBlur() = default;
  MyScalableBlur(const MyScalableBlur&) = delete;
  MyScalableBlur& operator=(const MyScalableBlur&) = delete;
  ~MyScalableBlur();

  engine::Ref<engine::Shader> shader;
  ScalableBlurConfig config;

  // Made on first use with "_CropRegion" (0, 0, 1, 1).
  engine::Material* Material();

  void Init(const ScalableBlurConfig& c) { config = c; }
  void Blur(engine::Texture& source, engine::RenderTexture& blurredTexture);
  static float ScaleWithResolution(float baseRadius, float width, float height);
  void ConfigMaterial(float radius);
  static engine::RenderTexture* CreateTempRenderTextureFrom(const engine::RenderTexture& source, int downsampleFactor);
  void BlurAtDepth(int depth, const engine::RenderTexture& baseTexture, engine::RenderTexture*& target);

  // One pass of the chain as it is drawn; an observer sees each (diagnostics and tests).
  struct PassInfo {
    int pass, fromW, fromH, toW, toH;
    float radius;
  };
  static inline std::function<void(const PassInfo&)> passObserver;

 private:
  void BlitPass(const engine::Texture* source, engine::RenderTexture* target, int pass);
  engine::Ref<engine::Material> material_;
};

// Registers "Hidden/EfficientBlur": pass 0 filters the input into the output with "_Radius" (in
// source texels); pass 1 does the same reading only "_CropRegion" (x min, y min, x max, y max in
// texture units) of the input. The kernel is a separable tent: four bilinear taps at
// (±r, ±r) texels, averaged.
void RegisterEfficientBlurShader();

}  // namespace vantaro
