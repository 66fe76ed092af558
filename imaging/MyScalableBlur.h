#pragma once
#include <functional>
#include <string>
// MyScalableBlur: a multi-pass blur through temporary render textures. The source is copied into
// a half-size target (crop pass), filtered down to deeper levels and back up, and filtered into
// the result, with a radius that grows with the result's resolution. The filtering is the shader
// "Hidden/EfficientBlur" (RegisterEfficientBlurShader).
#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Shader.h"
#include "engine/json/Fields.h"
#include "engine/object/Object.h"
#include "engine/object/Ref.h"

namespace vantaro {

// The blur's configuration values: base radius in texels at 1080 pixels, iteration count, maximum
// depth. The record form scene files write.
struct BlurSettings {
  // Each iteration adds a step down and a step up; past the depth where the picture is one pixel
  // more steps only repeat the smallest size, so the count is bounded.
  static constexpr int kMaxIteration = 32;

  float radius = 1.0f;
  int iteration = 3;
  int maxDepth = 4;
  static void DeclareFields(engine::FieldList<BlurSettings>& f) {
    f("radius", &BlurSettings::radius)("iteration", &BlurSettings::iteration)("maxDepth", &BlurSettings::maxDepth);
  }
  // Throws std::invalid_argument naming an iteration count outside 0 .. kMaxIteration.
  void Check() const;
};

// The blur configuration asset: one object that images refer to, so a change made through any
// reference reaches every blur that uses it from then on.
class ScalableBlurConfig : public engine::Object {
 public:
  ScalableBlurConfig() : engine::Object("ScalableBlurConfig") {}
  explicit ScalableBlurConfig(const BlurSettings& v) : ScalableBlurConfig() { values = v; }
  engine::Object* CloneObject() const override;
  BlurSettings values;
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
  // Read at every blur; the default values when none is given (or it was destroyed).
  engine::Ref<ScalableBlurConfig> config;

  // Made on first use with "_CropRegion" (0, 0, 1, 1).
  engine::Material* Material();

  void Init(ScalableBlurConfig* c) { config = c; }
  BlurSettings Settings() const;
  // Throws std::invalid_argument (before drawing anything) for an iteration count out of bounds.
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
