#include "imaging/MyScalableBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/asset/Graphics.h"
#include "engine/asset/Texture2D.h"
#include "engine/math/Vector4.h"

namespace vantaro {

using engine::RenderTexture;

namespace {

// Bilinear sample of `source` at (u, v) in texture units, clamped to the texels of the region
// [x0, x1) x [y0, y1).
struct Sampler {
  const engine::Texture& source;
  const engine::Texture2D* picture;  // fast path for in-memory pictures
  const RenderTexture* rt;           // fast path for 8-bit render textures
  int w, h;
  int x0, y0, x1, y1;

  engine::Color At(int x, int y) const {
    x = std::clamp(x, x0, x1 - 1);
    y = std::clamp(y, y0, y1 - 1);
    if (rt != nullptr) {
      const uint8_t* p = const_cast<RenderTexture*>(rt)->bytes() + (static_cast<size_t>(y) * w + x) * 4;
      constexpr float k = 1.0f / 255.0f;
      return engine::Color(p[0] * k, p[1] * k, p[2] * k, p[3] * k);
    }
    return source.Texel(x, y);
  }
  engine::Color Sample(float u, float v) const {
    const float fx = u * static_cast<float>(w) - 0.5f;
    const float fy = v * static_cast<float>(h) - 0.5f;
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(ix);
    const float ty = fy - static_cast<float>(iy);
    const engine::Color a = At(ix, iy), b = At(ix + 1, iy), c = At(ix, iy + 1), d = At(ix + 1, iy + 1);
    const float wa = (1 - tx) * (1 - ty), wb = tx * (1 - ty), wc = (1 - tx) * ty, wd = tx * ty;
    return engine::Color(a.r * wa + b.r * wb + c.r * wc + d.r * wd, a.g * wa + b.g * wb + c.g * wc + d.g * wd,
                         a.b * wa + b.b * wb + c.b * wc + d.b * wd, a.a * wa + b.a * wb + c.a * wc + d.a * wd);
  }
};

// Where one tap falls along an axis: the two texels it blends and the weight of the second.
struct Tap {
  int i0, i1;
  float t;
};

// Taps of `count` output positions at offset `delta` (texture units) inside [lo, hi) texels.
std::vector<Tap> Taps(int count, int size, float from, float to, float delta, int lo, int hi) {
  std::vector<Tap> taps(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float u = from + (to - from) * (static_cast<float>(i) + 0.5f) / static_cast<float>(count) + delta;
    const float f = u * static_cast<float>(size) - 0.5f;
    const int i0 = static_cast<int>(std::floor(f));
    taps[static_cast<size_t>(i)] = {std::clamp(i0, lo, hi - 1), std::clamp(i0 + 1, lo, hi - 1), f - static_cast<float>(i0)};
  }
  return taps;
}

// The 8-bit path: RGBA bytes in, RGBA bytes out, the tap positions computed once per row and
// column instead of once per texel.
void BlurBytes(const uint8_t* in, int w, int h, const int region[4], const engine::Vector4& crop, float dx, float dy,
               uint8_t* out, int tw, int th) {
  const std::vector<Tap> xl = Taps(tw, w, crop.x, crop.z, -dx, region[0], region[2]);
  const std::vector<Tap> xr = Taps(tw, w, crop.x, crop.z, dx, region[0], region[2]);
  const std::vector<Tap> yb = Taps(th, h, crop.y, crop.w, -dy, region[1], region[3]);
  const std::vector<Tap> yt = Taps(th, h, crop.y, crop.w, dy, region[1], region[3]);
  const size_t stride = static_cast<size_t>(w) * 4;
  for (int y = 0; y < th; ++y) {
    uint8_t* row = out + static_cast<size_t>(y) * tw * 4;
    const Tap ys[2] = {yb[static_cast<size_t>(y)], yt[static_cast<size_t>(y)]};
    for (int x = 0; x < tw; ++x) {
      const Tap xs[2] = {xl[static_cast<size_t>(x)], xr[static_cast<size_t>(x)]};
      float acc[4] = {0, 0, 0, 0};
      for (const Tap& ty : ys) {
        const uint8_t* r0 = in + static_cast<size_t>(ty.i0) * stride;
        const uint8_t* r1 = in + static_cast<size_t>(ty.i1) * stride;
        for (const Tap& tx : xs) {
          const float w00 = (1 - tx.t) * (1 - ty.t), w10 = tx.t * (1 - ty.t);
          const float w01 = (1 - tx.t) * ty.t, w11 = tx.t * ty.t;
          const uint8_t* a = r0 + static_cast<size_t>(tx.i0) * 4;
          const uint8_t* b = r0 + static_cast<size_t>(tx.i1) * 4;
          const uint8_t* c = r1 + static_cast<size_t>(tx.i0) * 4;
          const uint8_t* d = r1 + static_cast<size_t>(tx.i1) * 4;
          for (int k = 0; k < 4; ++k) acc[k] += a[k] * w00 + b[k] * w10 + c[k] * w01 + d[k] * w11;
        }
      }
      for (int k = 0; k < 4; ++k) row[x * 4 + k] = static_cast<uint8_t>(std::clamp(acc[k] * 0.25f + 0.5f, 0.0f, 255.0f));
    }
  }
}

void EfficientBlur(const engine::Texture* source, RenderTexture* target, const engine::Material& material, int pass) {
  if (source == nullptr) return;
  const int w = source->width();
  const int h = source->height();
  engine::Vector4 crop(0, 0, 1, 1);
  if (pass == MyScalableBlur::CROP_BLUR_PASS) crop = material.GetVector("_CropRegion");
  const float radius = material.GetFloat("_Radius");
  const auto* rt = dynamic_cast<const RenderTexture*>(source);
  Sampler s{*source,
            dynamic_cast<const engine::Texture2D*>(source),
            rt != nullptr && !rt->isFloat() ? rt : nullptr,
            w,
            h,
            std::clamp(static_cast<int>(std::floor(crop.x * w)), 0, w - 1),
            std::clamp(static_cast<int>(std::floor(crop.y * h)), 0, h - 1),
            std::clamp(static_cast<int>(std::ceil(crop.z * w)), 1, w),
            std::clamp(static_cast<int>(std::ceil(crop.w * h)), 1, h)};
  const float dx = radius / static_cast<float>(w);
  const float dy = radius / static_cast<float>(h);
  const int tw = target->width();
  const int th = target->height();
  const bool bytes = !target->isFloat();
  const uint8_t* in = nullptr;
  if (s.rt != nullptr) {
    in = const_cast<RenderTexture*>(s.rt)->bytes();
  } else if (s.picture != nullptr && s.picture->format() == engine::TextureFormat::RGBA32 && s.picture->isReadable()) {
    in = s.picture->GetRawTextureData().data();
  }
  if (bytes && in != nullptr && in != target->bytes()) {
    const int region[4] = {s.x0, s.y0, s.x1, s.y1};
    BlurBytes(in, w, h, region, crop, dx, dy, target->bytes(), tw, th);
    return;
  }
  uint8_t* out = bytes ? target->bytes() : nullptr;
  for (int y = 0; y < th; ++y) {
    const float v = crop.y + (crop.w - crop.y) * (static_cast<float>(y) + 0.5f) / static_cast<float>(th);
    for (int x = 0; x < tw; ++x) {
      const float u = crop.x + (crop.z - crop.x) * (static_cast<float>(x) + 0.5f) / static_cast<float>(tw);
      const engine::Color a = s.Sample(u - dx, v - dy), b = s.Sample(u + dx, v - dy);
      const engine::Color c = s.Sample(u - dx, v + dy), d = s.Sample(u + dx, v + dy);
      const engine::Color m((a.r + b.r + c.r + d.r) * 0.25f, (a.g + b.g + c.g + d.g) * 0.25f,
                            (a.b + b.b + c.b + d.b) * 0.25f, (a.a + b.a + c.a + d.a) * 0.25f);
      if (bytes) {
        uint8_t* p = out + (static_cast<size_t>(y) * tw + x) * 4;
        auto q = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
        p[0] = q(m.r);
        p[1] = q(m.g);
        p[2] = q(m.b);
        p[3] = q(m.a);
      } else {
        target->SetPixel(x, y, m);
      }
    }
  }
}

}  // namespace

void RegisterEfficientBlurShader() { engine::ShaderRegistry::Register(MyScalableBlur::kShaderName, &EfficientBlur, 2); }

MyScalableBlur::~MyScalableBlur() {
  if (material_) engine::Object::Destroy(material_.get());
}

engine::Material* MyScalableBlur::Material() {
  if (!material_) {
    material_ = engine::New<engine::Material>(std::string(kShaderName));
    material_->SetVector("_CropRegion", engine::Vector4(0, 0, 1, 1));
  }
  return material_.get();
}

float MyScalableBlur::ScaleWithResolution(float baseRadius, float width, float height) {
  return std::clamp(std::min(width, height) / 1080.0f, 0.5f, 2.0f) * baseRadius;
}

void MyScalableBlur::ConfigMaterial(float radius) { Material()->SetFloat("_Radius", radius); }

RenderTexture* MyScalableBlur::CreateTempRenderTextureFrom(const RenderTexture& source, int downsampleFactor) {
  engine::RenderTextureDescriptor d = source.descriptor();
  // Never below one pixel, however deep the chain goes.
  d.width = std::max(1, d.width >> downsampleFactor);
  d.height = std::max(1, d.height >> downsampleFactor);
  RenderTexture* rt = RenderTexture::GetTemporary(d);
  rt->SetFilterMode(engine::FilterMode::Bilinear);
  return rt;
}

void MyScalableBlur::BlurAtDepth(int depth, const RenderTexture& baseTexture, RenderTexture*& target) {
  RenderTexture* next = CreateTempRenderTextureFrom(baseTexture, std::min(depth, config.maxDepth));
  engine::Graphics::Blit(target, next, Material(), BLUR_PASS);
  RenderTexture::ReleaseTemporary(target);
  target = next;
}

void MyScalableBlur::Blur(engine::Texture& source, RenderTexture& blurredTexture) {
  const int n = config.iteration;
  if (blurredTexture.IsCreated()) blurredTexture.DiscardContents();
  ConfigMaterial(ScaleWithResolution(config.radius, static_cast<float>(blurredTexture.width()),
                                     static_cast<float>(blurredTexture.height())));
  RenderTexture* target = CreateTempRenderTextureFrom(blurredTexture, n > 0 ? 1 : 0);
  const engine::FilterMode filter = source.filterMode();
  source.SetFilterMode(engine::FilterMode::Bilinear);
  engine::Graphics::Blit(&source, target, Material(), CROP_BLUR_PASS);
  for (int depth = 2; depth <= n; ++depth) BlurAtDepth(depth, blurredTexture, target);
  for (int depth = n - 1; depth >= 1; --depth) BlurAtDepth(depth, blurredTexture, target);
  engine::Graphics::Blit(target, &blurredTexture, Material(), BLUR_PASS);
  RenderTexture::ReleaseTemporary(target);
  source.SetFilterMode(filter);
}

}  // namespace vantaro
