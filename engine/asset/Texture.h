#pragma once
// Texture: the base of pictures the engine samples (Texture2D, RenderTexture): size, filtering,
// wrapping, and texel reads for CPU shaders and the software renderer.
//
// Coordinates: pixel (0, 0) is the bottom-left corner; u and v run 0..1 from the left and bottom
// edges, texel centres at (x + 0.5) / width.
#include <cstdint>

#include "engine/math/Color.h"
#include "engine/object/Object.h"

namespace engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

// A GL object name owned by one texture: copies of a texture start without one.
struct GlName {
  unsigned id = 0;
  GlName() = default;
  GlName(const GlName&) {}
  GlName& operator=(const GlName&) { return *this; }
};

class Texture : public Object {
 public:
  // Largest width or height a texture may have.
  static constexpr int kMaxSize = 16384;

  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode() const { return filterMode_; }
  void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
  TextureWrapMode wrapMode() const { return wrapModeU_; }
  TextureWrapMode wrapModeU() const { return wrapModeU_; }
  TextureWrapMode wrapModeV() const { return wrapModeV_; }
  void SetWrapMode(TextureWrapMode mode) { wrapModeU_ = wrapModeV_ = mode; }
  void SetWrapModeU(TextureWrapMode mode) { wrapModeU_ = mode; }
  void SetWrapModeV(TextureWrapMode mode) { wrapModeV_ = mode; }
  // Counts changes of the pixels (Apply, renders into it), so caches can tell they are stale.
  uint32_t updateCount() const { return updateCount_; }
  void IncrementUpdateCount() { ++updateCount_; }

  // The texel at (x, y), which must lie inside the texture. For shaders and the renderer; it does
  // not check readability.
  virtual Color Texel(int x, int y) const = 0;

  // The GL texture holding the pixels, made or brought up to date on the way (the GL context is
  // made on first use). 0 when no context can be made.
  virtual unsigned glTexture() const { return 0; }

  // Texel (x, y) after applying the wrap modes to coordinates outside the texture.
  Color WrappedTexel(int x, int y) const;
  // Samples at (u, v) with the texture's filter mode (Point: nearest texel; otherwise bilinear
  // between the four nearest texel centres) and wrap modes.
  Color Sample(float u, float v) const;
  Color SampleBilinear(float u, float v) const;
  Color SamplePoint(float u, float v) const;

  // Maps a coordinate outside 0..size-1 back inside by the wrap mode.
  static int Wrap(int i, int size, TextureWrapMode mode);
  // Along one axis of `size` texels: the two texels that bilinear sampling at `u` (0..1 across the
  // texture) mixes, and the weight of the second.
  struct BilinearTap {
    int a, b;
    float t;
  };
  static BilinearTap TapOf(float u, int size, TextureWrapMode mode);

 protected:
  Texture() = default;
  Texture(int width, int height) : width_(width), height_(height) {}
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void CopySettingsFrom(const Texture& other) {
    filterMode_ = other.filterMode_;
    wrapModeU_ = other.wrapModeU_;
    wrapModeV_ = other.wrapModeV_;
  }
  // Throws std::invalid_argument unless 1 <= width, height <= kMaxSize.
  static void CheckSize(const char* what, int width, int height);

 private:
  int width_ = 0;
  int height_ = 0;
  FilterMode filterMode_ = FilterMode::Bilinear;
  TextureWrapMode wrapModeU_ = TextureWrapMode::Repeat;
  TextureWrapMode wrapModeV_ = TextureWrapMode::Repeat;
  uint32_t updateCount_ = 0;
};

}  // namespace engine
