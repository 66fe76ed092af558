/*
 * Holds a picture as one tightly packed byte buffer and converts between its format and colours in
 * Load and Store, which the per-pixel methods go through; whole-buffer copies bypass them when the
 * layouts agree. Public pixel access asks CheckReadable first, while Texel, Load and Store do no
 * checks and rely on their callers for a valid index. Writing pixels changes memory only: Apply
 * moves the update count, which is how the GPU copy is known to be stale. Size, format and buffer
 * length must change together, as the constructor, Reinitialize and TryLoadImage do.
 */
#include "engine/asset/Texture2D.h"

#include <algorithm>
#include <span>
#include <cmath>
#include <cstring>

#include "engine/asset/Graphics.h"
#include "engine/asset/ImageCodec.h"
#include "engine/web/WebRequest.h"
#include "engine/asset/RenderTexture.h"
#include "engine/gpu/GlContext.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/object/Ref.h"

namespace engine {
namespace {

// The web facility's texture download handler decodes through Texture2D; registering here links
// the decoder wherever textures are used.
Object* DecodeDownloadedTexture(std::span<const uint8_t> bytes, bool readable) {
  // The 2x2 size is only a placeholder, since a successful LoadImage replaces it with the
  // picture's own.
  auto* texture = New<Texture2D>(2, 2);
  if (!texture->LoadImage(bytes.data(), bytes.size(), !readable)) {
    // No caller has seen the texture yet, so a failed decode must destroy it here or it would stay
    // behind.
    Object::DestroyImmediate(texture);
    return nullptr;
  }
  return texture;
}

// Runs during static initialisation, in no fixed order relative to other source files, so
// SetTextureDecoder must not depend on another file's dynamically initialised globals.
[[maybe_unused]] const bool kTextureDownloadsRegistered = [] {
  WebRequest::SetTextureDecoder(&DecodeDownloadedTexture);
  return true;
}();

}  // namespace

namespace {

image::Layout LayoutOf(TextureFormat format) {
  switch (format) {
    case TextureFormat::Alpha8: return image::Layout::Alpha8;
    case TextureFormat::RGB24: return image::Layout::RGB24;
    case TextureFormat::RGBA32: return image::Layout::RGBA32;
    case TextureFormat::ARGB32: return image::Layout::ARGB32;
  }
  // Reached only by a value outside the enum, such as a cast integer; the switch has no default so
  // that compilers can warn when a new format is not handled.
  return image::Layout::RGBA32;
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
         ", " + std::to_string(r.height) + ")";
}

}  // namespace

int BytesPerPixel(TextureFormat format) { return image::BytesPerPixel(LayoutOf(format)); }

Texture2D::Texture2D(int width, int height) : Texture2D(width, height, TextureFormat::RGBA32, true) {}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : format_(format), mipChain_(mipChain), linear_(linear) {
  // Must come before the allocation: a negative size converted to size_t would ask for an enormous
  // buffer.
  CheckSize("Texture2D", width, height);
  SetSize(width, height);
  // Zero bytes read back through Load as transparent black in RGBA32 and ARGB32, but as opaque
  // black in RGB24 and transparent white in Alpha8.
  pixels_.assign(size_t(width) * size_t(height) * size_t(BytesPerPixel(format)), 0);
}

// Counts the halvings of the longer side down to 1, rounding down, plus the full-size level:
// 256x64 gives 9, and 5x3 goes 5, 2, 1 and gives 3.
int Texture2D::mipmapCount() const {
  if (!mipChain_) return 1;
  int count = 1;
  for (int side = std::max(width(), height()); side > 1; side >>= 1) ++count;
  return count;
}

// Logs on failure, so callers just return their empty result. `what` is the public method's name
// as it should appear in the log.
bool Texture2D::CheckReadable(const char* what) const {
  if (readable_) return true;
  Log::Error(std::string("Texture2D.") + what + ": texture '" + name() +
             "' is not readable, its pixels can not be accessed");
  return false;
}

// `index` counts pixels, not bytes, from the bottom-left along each row. Channels the format lacks
// are filled in: Alpha8 reads as white with the stored alpha, RGB24 as fully opaque.
Color32 Texture2D::Load(size_t index) const {
  const uint8_t* p = pixels_.data();
  switch (format_) {
    case TextureFormat::Alpha8: return {255, 255, 255, p[index]};
    case TextureFormat::RGB24: p += index * 3; return {p[0], p[1], p[2], 255};
    case TextureFormat::RGBA32: p += index * 4; return {p[0], p[1], p[2], p[3]};
    case TextureFormat::ARGB32: p += index * 4; return {p[1], p[2], p[3], p[0]};
  }
  return {};
}

// The inverse of Load, except that channels the format lacks are dropped: Alpha8 keeps only alpha
// and RGB24 loses it, so a colour written there may read back different.
void Texture2D::Store(size_t index, const Color32& c) {
  uint8_t* p = pixels_.data();
  switch (format_) {
    case TextureFormat::Alpha8: p[index] = c.a; return;
    case TextureFormat::RGB24: p += index * 3; p[0] = c.r; p[1] = c.g; p[2] = c.b; return;
    // Relies on Color32 being four bytes in the order r, g, b, a; the bulk copies in GetPixels32
    // and SetPixels32 rely on the same.
    case TextureFormat::RGBA32: std::memcpy(p + index * 4, &c, 4); return;
    case TextureFormat::ARGB32: p += index * 4; p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; return;
  }
}

// Row-major index from the bottom row: in a texture 4 wide, (1, 2) is pixel 2 * 4 + 1 = 9.
// Coordinates are not checked.
Color32 Texture2D::Texel32(int x, int y) const { return Load(size_t(y) * size_t(width()) + size_t(x)); }

Color Texture2D::Texel(int x, int y) const { return Color(Texel32(x, y)); }

Color Texture2D::GetPixel(int x, int y) const {
  if (!CheckReadable("GetPixel")) return Color::clear();
  return WrappedTexel(x, y);
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
  if (!CheckReadable("SetPixel")) return;
  // Store does not check its index, and x = -1 would land on the last pixel of the row below.
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  Store(size_t(y) * size_t(width()) + size_t(x), Color32(color));
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  if (!CheckReadable("GetPixelBilinear")) return Color::clear();
  return SampleBilinear(u, v);
}

Texture2D* Texture2D::ScaledBilinear(int targetWidth, int targetHeight) const {
  // Created before the readability check so that the caller gets a cleared texture of the target
  // size rather than null. The constructor rejects a bad target size by throwing, before `columns`
  // is sized from it.
  auto* target = New<Texture2D>(targetWidth, targetHeight, format_, false);
  if (!CheckReadable("ScaledBilinear")) return target;
  // Column taps depend on x alone, so they are computed once and reused for every row. Going from
  // 4 texels to 2, x = 1 samples u = 0.5, halfway between source texels 1 and 2.
  std::vector<BilinearTap> columns(static_cast<size_t>(targetWidth));
  for (int x = 0; x < targetWidth; ++x)
    columns[size_t(x)] = TapOf(static_cast<float>(x) / static_cast<float>(targetWidth), width(), wrapModeU());
  const size_t w = size_t(width());
  size_t i = 0;
  for (int y = 0; y < targetHeight; ++y) {
    const BilinearTap row = TapOf(static_cast<float>(y) / static_cast<float>(targetHeight), height(), wrapModeV());
    // Pixel indices at which the two source rows start; adding a column's tap gives the texel to
    // load.
    const size_t low = size_t(row.a) * w, high = size_t(row.b) * w;
    // The mixing of SampleBilinear, step for step, so the result is the same to the bit.
    for (const BilinearTap& column : columns) {
      const Color bottom =
          Color::LerpUnclamped(Color(Load(low + size_t(column.a))), Color(Load(low + size_t(column.b))), column.t);
      const Color top =
          Color::LerpUnclamped(Color(Load(high + size_t(column.a))), Color(Load(high + size_t(column.b))), column.t);
      // `i` runs through the target in storage order, which holds because y is the outer loop.
      // Mixing stays in Color until this point, so rounding to bytes happens once per pixel.
      target->Store(i++, Color32(Color::LerpUnclamped(bottom, top, row.t)));
    }
  }
  return target;
}

std::vector<Color> Texture2D::GetPixels() const {
  if (!CheckReadable("GetPixels")) return {};
  size_t count = size_t(width()) * size_t(height());
  std::vector<Color> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = Color(Load(i));
  return out;
}

std::vector<Color> Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight) const {
  if (!CheckReadable("GetPixels")) return {};
  // Negative sizes are refused here, before they reach the size_t conversion in reserve. An empty
  // block inside the texture passes and gives an empty result without an error.
  if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width() ||
      y + blockHeight > height()) {
    Log::Error("Texture2D.GetPixels: block (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
               std::to_string(blockWidth) + ", " + std::to_string(blockHeight) +
               ") lies outside the texture");
    return {};
  }
  std::vector<Color> out;
  out.reserve(size_t(blockWidth) * size_t(blockHeight));
  for (int row = y; row < y + blockHeight; ++row)
    for (int col = x; col < x + blockWidth; ++col) out.push_back(Texel(col, row));
  return out;
}

std::vector<Color32> Texture2D::GetPixels32() const {
  if (!CheckReadable("GetPixels32")) return {};
  size_t count = size_t(width()) * size_t(height());
  std::vector<Color32> out(count);
  if (format_ == TextureFormat::RGBA32) {
    // RGBA32 already has the memory layout of Color32, so the whole buffer is copied at once;
    // other formats convert pixel by pixel.
    std::memcpy(out.data(), pixels_.data(), count * 4);
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = Load(i);
  }
  return out;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
  if (!CheckReadable("SetPixels")) return;
  size_t count = size_t(width()) * size_t(height());
  // The count must match exactly, and it is checked before the first write, so a mismatch leaves
  // all pixels as they were.
  if (colors.size() != count) {
    Log::Error("Texture2D.SetPixels: " + std::to_string(colors.size()) + " colours given for " +
               std::to_string(count) + " pixels");
    return;
  }
  for (size_t i = 0; i < count; ++i) Store(i, Color32(colors[i]));
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors) {
  if (!CheckReadable("SetPixels")) return;
  if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width() ||
      y + blockHeight > height() || colors.size() != size_t(blockWidth) * size_t(blockHeight)) {
    Log::Error("Texture2D.SetPixels: the block does not fit the texture or the colours");
    return;
  }
  // `colors` is read in sequence, bottom row of the block first, while the destination index is
  // worked out from the full texture width.
  size_t i = 0;
  for (int row = y; row < y + blockHeight; ++row)
    for (int col = x; col < x + blockWidth; ++col)
      Store(size_t(row) * size_t(width()) + size_t(col), Color32(colors[i++]));
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
  if (!CheckReadable("SetPixels32")) return;
  size_t count = size_t(width()) * size_t(height());
  if (colors.size() != count) {
    Log::Error("Texture2D.SetPixels32: " + std::to_string(colors.size()) + " colours given for " +
               std::to_string(count) + " pixels");
    return;
  }
  if (format_ == TextureFormat::RGBA32) {
    std::memcpy(pixels_.data(), colors.data(), count * 4);
  } else {
    for (size_t i = 0; i < count; ++i) Store(i, colors[i]);
  }
}

void Texture2D::SetPixels32(int x, int y, int blockWidth, int blockHeight,
                            const std::vector<Color32>& colors) {
  if (!CheckReadable("SetPixels32")) return;
  if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width() ||
      y + blockHeight > height() || colors.size() != size_t(blockWidth) * size_t(blockHeight)) {
    Log::Error("Texture2D.SetPixels32: the block does not fit the texture or the colours");
    return;
  }
  size_t i = 0;
  for (int row = y; row < y + blockHeight; ++row)
    for (int col = x; col < x + blockWidth; ++col)
      Store(size_t(row) * size_t(width()) + size_t(col), colors[i++]);
}

// The count moves before Upload so that the GPU copy is matched to the new state. Turning
// readability off keeps pixels_ in memory, and Texel still reads it; only the checked methods
// refuse. A texture already non-readable is refused here too.
void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
  if (!CheckReadable("Apply")) return;
  IncrementUpdateCount();
  if (makeNoLongerReadable) readable_ = false;
  if (gpu::GlContext::alive()) Upload();
}

bool Texture2D::Reinitialize(int width, int height) { return Reinitialize(width, height, format_, mipChain_); }

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool hasMipMap) {
  if (!CheckReadable("Reinitialize")) return false;
  // Checked before any member changes, so a refused size leaves the old picture intact. Unlike the
  // constructor, this reports false instead of throwing.
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) {
    Log::Error("Texture2D.Reinitialize: invalid size " + std::to_string(width) + "x" +
               std::to_string(height));
    return false;
  }
  format_ = format;
  mipChain_ = hasMipMap;
  SetSize(width, height);
  pixels_.assign(size_t(width) * size_t(height) * size_t(BytesPerPixel(format)), 0);
  IncrementUpdateCount();
  return true;
}

bool Texture2D::LoadImage(const uint8_t* data, size_t size, bool markNonReadable) {
  std::string error;
  if (TryLoadImage(data, size, markNonReadable, error)) return true;
  Log::Error("Texture2D.LoadImage: cannot load the picture into '" + name() + "': " + error);
  return false;
}

// Does not ask CheckReadable: loading replaces everything, and readability is set anew from
// markNonReadable, so a non-readable texture can become readable again. The mipmap flag and the
// sampling settings are kept.
bool Texture2D::TryLoadImage(const uint8_t* data, size_t size, bool markNonReadable, std::string& error) {
  std::vector<uint8_t> buffer;
  image::DecodedImage decoded;
  // The picture is decoded straight into what becomes the texture's buffer; the texture is only
  // changed once decoding succeeded.
  bool ok = image::Decode(
      data, size,
      [&buffer](int w, int h, image::Layout layout) {
        // The decoder calls this once it knows the size and layout. The resize must precede taking
        // the pointer, because it can move the storage.
        buffer.resize(size_t(w) * size_t(h) * size_t(image::BytesPerPixel(layout)));
        return buffer.data();
      },
      decoded, error);
  if (!ok) return false;
  // Only these two formats come out of a load, whatever format the texture had before.
  format_ = decoded.layout == image::Layout::RGB24 ? TextureFormat::RGB24 : TextureFormat::RGBA32;
  SetSize(decoded.width, decoded.height);
  pixels_ = std::move(buffer);
  readable_ = !markNonReadable;
  IncrementUpdateCount();
  return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  if (!CheckReadable("EncodeToPNG")) return {};
  std::string error;
  auto out = image::EncodePng(pixels_.data(), width(), height(), LayoutOf(format_), error);
  // An empty result is the failure signal; a real PNG is never empty.
  if (out.empty()) Log::Error("Texture2D.EncodeToPNG: " + error);
  return out;
}

std::vector<uint8_t> Texture2D::EncodeToFastPNG() const {
  if (!CheckReadable("EncodeToFastPNG")) return {};
  std::string error;
  // The last argument selects the faster compression; the pixels and the error handling are as in
  // EncodeToPNG.
  auto out = image::EncodePng(pixels_.data(), width(), height(), LayoutOf(format_), error, true);
  if (out.empty()) Log::Error("Texture2D.EncodeToFastPNG: " + error);
  return out;
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) const {
  if (!CheckReadable("EncodeToJPG")) return {};
  std::string error;
  auto out = image::EncodeJpg(pixels_.data(), width(), height(), LayoutOf(format_), quality, error);
  if (out.empty()) Log::Error("Texture2D.EncodeToJPG: " + error);
  return out;
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool /*recalculateMipMaps*/) {
  if (!CheckReadable("ReadPixels")) return;
  RenderTexture* from = RenderTexture::active();
  // With no active target the source is the screen, which is redrawn first if out of date. The
  // active target is then set to none again, so drawing does not leave another one selected.
  if (from == nullptr) {
    Graphics::DrawScreenIfStale();
    RenderTexture::SetActive(nullptr);
    from = Graphics::screenBuffer();
  }
  // The source rectangle is rounded to whole pixels first; a block that rounds to no width or
  // height is ignored without an error.
  int sx = Mathf::RoundToInt(source.x), sy = Mathf::RoundToInt(source.y);
  int sw = Mathf::RoundToInt(source.width), sh = Mathf::RoundToInt(source.height);
  if (sw <= 0 || sh <= 0) return;
  // The part of the block that exists in both the source and this texture.
  int x0 = std::max({0, -sx, -destX});
  // The bounds are offsets within the block, not coordinates. With sx = 90, sw = 20, a source 100
  // wide and destX = 0 in a wide enough texture, x runs from 0 to 10; with sx = -3 it would start
  // at 3.
  int y0 = std::max({0, -sy, -destY});
  int x1 = std::min({sw, from->width() - sx, width() - destX});
  int y1 = std::min({sh, from->height() - sy, height() - destY});
  // Clipping is reported but does not stop the copy: the overlapping part is still read below.
  if (x0 != 0 || y0 != 0 || x1 != sw || y1 != sh) {
    Log::Error("Texture2D.ReadPixels: reading pixels out of bounds: " + Describe(source) + " of " +
               std::to_string(from->width()) + "x" + std::to_string(from->height()) + " into " +
               std::to_string(width()) + "x" + std::to_string(height()) + " at (" +
               std::to_string(destX) + ", " + std::to_string(destY) + ")");
  }
  if (x0 >= x1 || y0 >= y1) return;
  // Non-float targets hand out four bytes per pixel in r, g, b, a order, so a row can be copied
  // whole into RGBA32. Float targets have no such bytes and go through Texel.
  bool rawCopy = !from->isFloat() && format_ == TextureFormat::RGBA32;
  const uint8_t* bytes = from->isFloat() ? nullptr : from->readBytes();
  for (int row = y0; row < y1; ++row) {
    size_t srcIndex = size_t(sy + row) * size_t(from->width()) + size_t(sx + x0);
    size_t dstIndex = size_t(destY + row) * size_t(width()) + size_t(destX + x0);
    if (rawCopy) {
      std::memcpy(pixels_.data() + dstIndex * 4, bytes + srcIndex * 4, size_t(x1 - x0) * 4);
      continue;
    }
    for (int col = x0; col < x1; ++col, ++dstIndex, ++srcIndex) {
      if (bytes) {
        const uint8_t* p = bytes + srcIndex * 4;
        Store(dstIndex, Color32(p[0], p[1], p[2], p[3]));
      } else {
        Store(dstIndex, Color32(from->Texel(sx + col, sy + row)));
      }
    }
  }
}

bool Texture2D::LoadRawTextureData(const std::vector<uint8_t>& data) {
  // pixels_ already has the exact length for the current size and format, so it serves as the
  // expected size. The update count does not move here; Apply does that.
  if (data.size() != pixels_.size()) {
    Log::Error("Texture2D.LoadRawTextureData: " + std::to_string(data.size()) + " bytes given, " +
               std::to_string(pixels_.size()) + " expected");
    return false;
  }
  pixels_ = data;
  return true;
}

Object* Texture2D::CloneObject() const {
  // The copy is built as a new object, so it has no GL texture and its own update count.
  // Readability is not a constructor argument and is copied separately, as are the name and the
  // sampling settings.
  auto* copy = New<Texture2D>(width(), height(), format_, mipChain_, linear_);
  copy->SetName(name());
  copy->CopySettingsFrom(*this);
  copy->pixels_ = pixels_;
  copy->readable_ = readable_;
  return copy;
}

}  // namespace engine
