/*
 * Samples a texture on the CPU by turning u and v into texel positions, wrapping them into range
 * and reading through the virtual Texel. Point sampling reads one texel; the other filter modes
 * mix four. Wrapping comes before each read because Texel expects coordinates inside the texture.
 */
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
  // Exactly representable as a float, and low enough that TapOf can add 1 without overflowing int.
  constexpr float kLimit = 1073741824.0f;  // 2^30
  return static_cast<int>(std::floor(std::clamp(value, -kLimit, kLimit)));
}

}  // namespace

int Texture::Wrap(int i, int size, TextureWrapMode mode) {
  if (i >= 0 && i < size) return i;
  switch (mode) {
    case TextureWrapMode::Repeat: {
      // The remainder keeps the sign of i: with size 4, -1 gives -1 and becomes 3.
      int m = i % size;
      return m < 0 ? m + size : m;
    }
    case TextureWrapMode::Mirror: {
      // A period is the row followed by its reflection. With size 4, i = 4 gives 3, and i = -1
      // becomes 7 and gives 0.
      int period = 2 * size;
      int m = i % period;
      if (m < 0) m += period;
      return m < size ? m : period - 1 - m;
    }
    case TextureWrapMode::MirrorOnce:
      // Reflects once about the left edge, then clamps: with size 4, -1 gives 0 and -5 gives 4,
      // cut to 3.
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
  // Wrapping needs a positive size; with 0 the remainder would divide by zero.
  if (width_ <= 0 || height_ <= 0) return Color::clear();
  return WrappedTexel(FloorToInt(u * float(width_)), FloorToInt(v * float(height_)));
}

Texture::BilinearTap Texture::TapOf(float u, int size, TextureWrapMode mode) {
  // The half shifts from texel edges to centres: with size 4, u = 0.5 gives p = 1.5, which mixes
  // texels 1 and 2 equally.
  const float p = u * float(size) - 0.5f;
  const int p0 = FloorToInt(p);
  float t = p - float(p0);
  if (!(t >= 0.0f && t <= 1.0f)) t = 0.0f;  // non-finite input
  return {Wrap(p0, size, mode), Wrap(p0 + 1, size, mode), t};
}

Color Texture::SampleBilinear(float u, float v) const {
  if (width_ <= 0 || height_ <= 0) return Color::clear();
  const BilinearTap x = TapOf(u, width_, wrapModeU_);
  const BilinearTap y = TapOf(v, height_, wrapModeV_);
  const Color bottom = Color::LerpUnclamped(Texel(x.a, y.a), Texel(x.b, y.a), x.t);
  const Color top = Color::LerpUnclamped(Texel(x.a, y.b), Texel(x.b, y.b), x.t);
  return Color::LerpUnclamped(bottom, top, y.t);
}

void Texture::CheckSize(const char* what, int width, int height) {
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
    throw std::invalid_argument(std::string(what) + ": invalid size " + std::to_string(width) + "x" +
                                std::to_string(height) + " (1.." + std::to_string(kMaxSize) +
                                " per side)");
}

}  // namespace engine
