#pragma once
// Texture2D: a picture held in memory, in one of a few byte formats, read and written pixel by
// pixel and loaded from or saved to PNG and JPEG.
//
// Rows are stored bottom row first: pixel (0, 0) is the bottom-left corner of the picture, so
// LoadImage flips the file's top-down rows and the encoders flip them back.
//
// LoadImage gives PNG files with an alpha channel (or a transparent colour) the format RGBA32,
// other PNG files and all JPEG files RGB24. The texture takes the picture's size.
//
// The pixels stay in memory for reads, writes and encoding; the GPU copy the renderer draws is
// uploaded by Apply() (once a GL context exists) and on first draw. Apply() also counts an update
// (updateCount) and can mark the texture non-readable, after which pixel reads and writes log an
// error and do nothing. Mipmaps are a flag (mipmapCount reports the chain length); no levels are
// computed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/asset/Texture.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

namespace engine {

enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4, ARGB32 = 5 };

// Bytes per pixel of a format.
int BytesPerPixel(TextureFormat format);

class Texture2D : public Texture {
 public:
  // RGBA32 with a mipmap chain, cleared to transparent black. Sizes outside 1..kMaxSize throw
  // std::invalid_argument.
  Texture2D(int width, int height);
  Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear = false);
  ~Texture2D() override;

  TextureFormat format() const { return format_; }
  bool mipmap() const { return mipChain_; }
  int mipmapCount() const;
  bool isReadable() const { return readable_; }
  // Whether the pixels hold linear (not sRGB) colour data; informational.
  bool linear() const { return linear_; }

  // Out-of-range coordinates are wrapped or clamped by the wrap modes.
  Color GetPixel(int x, int y) const;
  // Out-of-range coordinates are ignored (nothing is written outside the texture).
  void SetPixel(int x, int y, const Color& color);
  // Bilinear sample at (u, v) in 0..1 with the wrap modes (whatever the filter mode).
  Color GetPixelBilinear(float u, float v) const;

  // All pixels, row by row from the bottom row.
  std::vector<Color> GetPixels() const;
  // The block of blockWidth x blockHeight pixels whose lower-left pixel is (x, y); it must lie
  // inside the texture (else an error is logged and the result is empty).
  std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
  std::vector<Color32> GetPixels32() const;
  // `colors` must hold width * height pixels (or blockWidth * blockHeight); otherwise an error is
  // logged and nothing changes.
  void SetPixels(const std::vector<Color>& colors);
  void SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors);
  void SetPixels32(const std::vector<Color32>& colors);
  void SetPixels32(int x, int y, int blockWidth, int blockHeight, const std::vector<Color32>& colors);

  // Marks the pixels updated; with makeNoLongerReadable the texture stops being readable.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

  // New size (and format): the pixels are cleared to transparent black. False (with an error) for
  // sizes outside 1..kMaxSize or a non-readable texture.
  bool Reinitialize(int width, int height);
  bool Reinitialize(int width, int height, TextureFormat format, bool hasMipMap);
  bool Resize(int width, int height) { return Reinitialize(width, height); }
  bool Resize(int width, int height, TextureFormat format, bool hasMipMap) {
    return Reinitialize(width, height, format, hasMipMap);
  }

  // Replaces size, format and pixels with the PNG or JPEG picture in `data`. Corrupt, truncated
  // or oversized pictures leave the texture unchanged, log an error with the reason and return
  // false.
  bool LoadImage(const uint8_t* data, size_t size, bool markNonReadable = false);
  bool LoadImage(const std::vector<uint8_t>& data, bool markNonReadable = false) {
    return LoadImage(data.data(), data.size(), markNonReadable);
  }
  // LoadImage without the error line: false with the reason in `error`.
  bool TryLoadImage(const uint8_t* data, size_t size, bool markNonReadable, std::string& error);
  // Empty (with an error logged) when the texture is not readable.
  std::vector<uint8_t> EncodeToPNG() const;
  // The same pixels, compressed for speed rather than size: for pictures that are only read back.
  std::vector<uint8_t> EncodeToFastPNG() const;
  std::vector<uint8_t> EncodeToJPG(int quality = 75) const;

  // Copies the block `source` (pixels, origin bottom-left) of the active render texture
  // (RenderTexture::active(), or the screen buffer Graphics::screenBuffer() when none is active)
  // into this texture with its lower-left corner at (destX, destY). Parts outside the source or
  // this texture are skipped with an error line.
  void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

  // The pixel bytes in the texture's format, bottom row first, rows tightly packed.
  const std::vector<uint8_t>& GetRawTextureData() const { return pixels_; }
  std::vector<uint8_t>& rawData() { return pixels_; }
  // Replaces the bytes; `data` must hold exactly width * height * BytesPerPixel(format) bytes.
  bool LoadRawTextureData(const std::vector<uint8_t>& data);

  // A new texture of the target size in this one's format, no mipmaps, not yet applied: pixel
  // (x, y) is GetPixelBilinear(x / targetWidth, y / targetHeight), bit for bit, with the taps and
  // weights worked out once per row and column. A texture that is not readable gives a cleared one.
  Texture2D* ScaledBilinear(int targetWidth, int targetHeight) const;

  Color Texel(int x, int y) const override;
  unsigned glTexture() const override;
  Color32 Texel32(int x, int y) const;
  Object* CloneObject() const override;

 private:
  bool CheckReadable(const char* what) const;
  void Store(size_t index, const Color32& c);
  Color32 Load(size_t index) const;

  // The GPU copy: uploaded on Apply (when a context exists) or on first draw, and again whenever
  // the update count moved since (Apply, Reinitialize, LoadImage).
  mutable GlName gl_;
  mutable uint32_t uploadedCount_ = 0;
  void Upload() const;

  TextureFormat format_ = TextureFormat::RGBA32;
  bool mipChain_ = true;
  bool linear_ = false;
  bool readable_ = true;
  std::vector<uint8_t> pixels_;
};

}  // namespace engine
