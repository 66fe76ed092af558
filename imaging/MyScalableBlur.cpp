/*
 * Blurs a texture by drawing it through a chain of temporary render textures, first shrinking and
 * then growing. Blur sets the radius on the lazily made material, draws the source into the first
 * temporary, and lets BlurAtDepth replace that target step by step before the last pass fills the
 * result. One temporary is carried from step to step, and each step releases the one it has read.
 */
#include "imaging/MyScalableBlur.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/asset/Shader.h"

#include "engine/asset/Graphics.h"
#include "engine/asset/Texture2D.h"
#include "engine/math/Vector4.h"

namespace vantaro {

using engine::RenderTexture;

namespace {

// Four bilinear taps at (±r, ±r) source texels, averaged: a separable tent.
const char* const kBlurFragment = R"(#version 300 es
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Radius;
in vec2 uv;
out vec4 fragColor;
void main() {
  vec2 d = _MainTex_TexelSize.xy * _Radius;
  fragColor = 0.25 * (texture(_MainTex, uv + vec2(-d.x, -d.y)) + texture(_MainTex, uv + vec2(d.x, -d.y)) +
                      texture(_MainTex, uv + vec2(-d.x, d.y)) + texture(_MainTex, uv + vec2(d.x, d.y)));
}
)";

// The same filter, reading only the region _CropRegion (x0, y0, x1, y1 in uv) of the source.
const char* const kCropBlurFragment = R"(#version 300 es
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Radius;
uniform vec4 _CropRegion;
in vec2 uv;
out vec4 fragColor;
void main() {
  vec2 p = _CropRegion.xy + (_CropRegion.zw - _CropRegion.xy) * uv;
  vec2 d = _MainTex_TexelSize.xy * _Radius;
  fragColor = 0.25 * (texture(_MainTex, p + vec2(-d.x, -d.y)) + texture(_MainTex, p + vec2(d.x, -d.y)) +
                      texture(_MainTex, p + vec2(-d.x, d.y)) + texture(_MainTex, p + vec2(d.x, d.y)));
}
)";

}  // namespace

void RegisterEfficientBlurShader() {
  // Position in this list is the pass index, so the order must match BLUR_PASS and CROP_BLUR_PASS.
  engine::ShaderRegistry::Register(MyScalableBlur::kShaderName, {{"", kBlurFragment, engine::BlendMode::Off},
                                                                 {"", kCropBlurFragment, engine::BlendMode::Off}});
}

void MyScalableBlur::BlitPass(const engine::Texture* source, RenderTexture* target, int pass) {
  // The observer is told before the draw, with the radius read back from the material.
  if (passObserver) passObserver({pass, source->width(), source->height(), target->width(), target->height(),
                                  Material()->GetFloat("_Radius")});
  engine::Graphics::Blit(source, target, Material(), pass);
}

MyScalableBlur::~MyScalableBlur() {
  if (material_) engine::Object::Destroy(material_.get());
}

engine::Material* MyScalableBlur::Material() {
  if (!material_) {
    material_ = engine::New<engine::Material>(std::string(kShaderName));
    // The full region makes the crop pass read the whole source until a caller narrows it.
    material_->SetVector("_CropRegion", engine::Vector4(0, 0, 1, 1));
  }
  return material_.get();
}

float MyScalableBlur::ScaleWithResolution(float baseRadius, float width, float height) {
  // The shorter side counts: 1080x1920 gives a factor of 1, while 270 would give 0.25 and is held
  // at 0.5.
  return std::clamp(std::min(width, height) / 1080.0f, 0.5f, 2.0f) * baseRadius;
}

void MyScalableBlur::ConfigMaterial(float radius) { Material()->SetFloat("_Radius", radius); }

RenderTexture* MyScalableBlur::CreateTempRenderTextureFrom(const RenderTexture& source, int downsampleFactor) {
  engine::RenderTextureDescriptor d = source.descriptor();
  // Never below one pixel, however deep the chain goes; a 32-bit size has nothing left after 30
  // shifts (and a shift by 32 or by a negative count is undefined).
  const int shift = std::clamp(downsampleFactor, 0, 30);
  d.width = std::max(1, d.width >> shift);
  d.height = std::max(1, d.height >> shift);
  // The caller must give this back with ReleaseTemporary.
  RenderTexture* rt = RenderTexture::GetTemporary(d);
  rt->SetFilterMode(engine::FilterMode::Bilinear);
  return rt;
}

// The size comes from baseTexture, not from target, so depth is absolute: 1024 wide at depth 3 is
// 128. Depths past maxDepth stay at the maxDepth size. The old target is released only after the
// pass has read it, and the caller then holds the new one.
void MyScalableBlur::BlurAtDepth(int depth, const RenderTexture& baseTexture, RenderTexture*& target) {
  RenderTexture* next = CreateTempRenderTextureFrom(baseTexture, std::min(depth, Settings().maxDepth));
  BlitPass(target, next, BLUR_PASS);
  RenderTexture::ReleaseTemporary(target);
  target = next;
}

void BlurSettings::Check() const {
  if (iteration < 0 || iteration > kMaxIteration) {
    throw std::invalid_argument("BlurConfig.iteration " + std::to_string(iteration) + " is outside 0.." +
                                std::to_string(kMaxIteration));
  }
}

engine::Object* ScalableBlurConfig::CloneObject() const {
  // The values are copied, so later edits to the clone leave the original alone.
  auto* copy = engine::New<ScalableBlurConfig>(values);
  copy->SetName(name());
  return copy;
}

BlurSettings MyScalableBlur::Settings() const {
  const ScalableBlurConfig* c = config.get();
  return c != nullptr ? c->values : BlurSettings{};
}

void MyScalableBlur::Blur(engine::Texture& source, RenderTexture& blurredTexture) {
  const BlurSettings settings = Settings();
  // Checked before a temporary is taken, so a throw leaves nothing to release.
  settings.Check();
  const int n = settings.iteration;
  if (blurredTexture.IsCreated()) blurredTexture.DiscardContents();
  ConfigMaterial(ScaleWithResolution(settings.radius, static_cast<float>(blurredTexture.width()),
                                     static_cast<float>(blurredTexture.height())));
  RenderTexture* target = CreateTempRenderTextureFrom(blurredTexture, n > 0 ? 1 : 0);
  const engine::FilterMode filter = source.filterMode();
  // The four taps can fall between texels and need bilinear reads; the source's own filter mode is
  // put back at the end.
  source.SetFilterMode(engine::FilterMode::Bilinear);
  BlitPass(&source, target, CROP_BLUR_PASS);
  // With n = 3, maxDepth 4 and a 1024-wide result, the widths run 512 (crop pass), 256, 128, then
  // 256, 512 and 1024. With n of 0 or 1 neither loop runs.
  for (int depth = 2; depth <= n; ++depth) BlurAtDepth(depth, blurredTexture, target);
  for (int depth = n - 1; depth >= 1; --depth) BlurAtDepth(depth, blurredTexture, target);
  BlitPass(target, &blurredTexture, BLUR_PASS);
  RenderTexture::ReleaseTemporary(target);
  source.SetFilterMode(filter);
}

}  // namespace vantaro
