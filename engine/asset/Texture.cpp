#include "engine/asset/Texture.h"
#include "engine/asset/SceneSources.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Any program that uses assets gets the scene asset resolver.
[[maybe_unused]] const bool kSceneHooksTexture = detail::InstallSceneHooks();

// floor() as an int, safe for NaN and for values far outside any texture.
int FloorToInt(float value) {
  if (!(value == value)) return 0;
  constexpr float kLimit = 1073741824.0f;  // 2^30
  return static_cast<int>(std::floor(std::clamp(value, -kLimit, kLimit)));
}

Color Mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

int Texture::Wrap(int i, int size, TextureWrapMode mode) {
  if (i >= 0 && i < size) return i;
  switch (mode) {
    case TextureWrapMode::Repeat: {
      int m = i % size;
      return m < 0 ? m + size : m;
    }
    case TextureWrapMode::Mirror: {
      int period = 2 * size;
      int m = i % period;
      if (m < 0) m += period;
      return m < size ? m : period - 1 - m;
    }
    case TextureWrapMode::MirrorOnce:
      if (i < 0) i = -1 - i;
      return std::min(i, size - 1);
    case TextureWrapMode::Clamp: break;
  }
  return std::clamp(i, 0, size - 1);
}

Color Texture::WrappedTexel(int x, int y) const {
  return Texel(Wrap(x, width_, wrapModeU_), Wrap(y, height_, wrapModeV_));
}

Color Texture::Sample(float u, float v) const {
  return filterMode_ == FilterMode::Point ? SamplePoint(u, v) : SampleBilinear(u, v);
}

Color Texture::SamplePoint(float u, float v) const {
  if (width_ <= 0 || height_ <= 0) return Color::clear();
  return WrappedTexel(FloorToInt(u * float(width_)), FloorToInt(v * float(height_)));
}

Color Texture::SampleBilinear(float u, float v) const {
  if (width_ <= 0 || height_ <= 0) return Color::clear();
  float x = u * float(width_) - 0.5f;
  float y = v * float(height_) - 0.5f;
  int x0 = FloorToInt(x);
  int y0 = FloorToInt(y);
  float fx = x - float(x0);
  float fy = y - float(y0);
  if (!(fx >= 0.0f && fx <= 1.0f)) fx = 0.0f;  // non-finite input
  if (!(fy >= 0.0f && fy <= 1.0f)) fy = 0.0f;
  int xa = Wrap(x0, width_, wrapModeU_), xb = Wrap(x0 + 1, width_, wrapModeU_);
  int ya = Wrap(y0, height_, wrapModeV_), yb = Wrap(y0 + 1, height_, wrapModeV_);
  Color bottom = Mix(Texel(xa, ya), Texel(xb, ya), fx);
  Color top = Mix(Texel(xa, yb), Texel(xb, yb), fx);
  return Mix(bottom, top, fy);
}

void Texture::CheckSize(const char* what, int width, int height) {
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
    throw std::invalid_argument(std::string(what) + ": invalid size " + std::to_string(width) + "x" +
                                std::to_string(height) + " (1.." + std::to_string(kMaxSize) +
                                " per side)");
}

}  // namespace engine
