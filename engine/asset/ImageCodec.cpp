/*
 * Decodes PNG and JPEG bytes into a buffer the caller supplies, and encodes pixels back to either
 * format, through libpng's simplified interface and TurboJPEG. Decode picks the format from the
 * leading bytes, and the decoder reads the header, checks the size against the limits, asks the
 * allocator for a buffer and only then decompresses into it. Pixel rows are bottom-up and tightly
 * packed in both directions. Failures are reported through `error` with false or an empty vector.
 * JPEG handles are kept per thread, while the size limit is shared by all threads.
 */
#include "engine/asset/ImageCodec.h"

#include "engine/asset/AssetLimits.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine::image {
namespace {

// Largest width or height accepted when decoding. It is a plain int without a lock, so set it
// before other threads start decoding.
int g_maxDimension = 16384;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool DimensionsAllowed(int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "image has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  if (width > g_maxDimension || height > g_maxDimension) {
    error = "image of " + std::to_string(width) + "x" + std::to_string(height) +
            " pixels exceeds the limit of " + std::to_string(g_maxDimension) + " per side";
    return false;
  }
  const uint64_t budget = assetLimits().maxImagePixels;
  // Multiplied in 64 bits, because a raised side limit could overflow int: 65536 x 65536 is
  // 4294967296. The check runs before a buffer is requested, so a small file claiming a huge
  // picture costs no memory.
  if (uint64_t(width) * uint64_t(height) > budget) {
    error = "image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels exceeds the budget of " +
            std::to_string(budget) + " pixels";
    return false;
  }
  return true;
}

// The simplified libpng interface keeps its setjmp/longjmp error handling inside libpng (it
// returns 0 and fills image.message), so no C++ frame of ours is ever jumped over.
struct PngImage {
  png_image image{};
  // The struct must be zeroed and carry the version before libpng accepts it.
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  // Releases libpng's internal state when a decode stops between the header and the pixels, for
  // example on a size that is too large. Copies are forbidden because two of them would free the
  // same state.
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  std::string Message(const char* what) const {
    std::string text = what;
    if (image.message[0] != '\0') text += std::string(": ") + image.message;
    return text;
  }
};

// `out` is written only on success. After corrupt data the caller's buffer may already hold some
// rows, so its contents must not be used when this returns false.
bool DecodePng(const uint8_t* data, size_t size, const PixelAllocator& allocate, DecodedImage& out,
               std::string& error, bool forceRGBA) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, data, size)) {
    error = png.Message("invalid PNG header");
    return false;
  }
  // The header's sides are unsigned; without the clamp, a value above INT32_MAX would turn
  // negative in the cast.
  int width = static_cast<int>(std::min<png_uint_32>(png.image.width, INT32_MAX));
  int height = static_cast<int>(std::min<png_uint_32>(png.image.height, INT32_MAX));
  if (!DimensionsAllowed(width, height, error)) return false;
  // Reads the file's own format, so it must come before the assignment below, which replaces it
  // with the format wanted. libpng then converts grey, palette and 16-bit images to 8-bit RGB or
  // RGBA.
  bool alpha = forceRGBA || (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  Layout layout = alpha ? Layout::RGBA32 : Layout::RGB24;
  png.image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  uint8_t* pixels = allocate(width, height, layout);
  if (pixels == nullptr) {
    error = "no buffer for the pixels";
    return false;
  }
  // A negative stride makes libpng store the top row last: bottom-up rows with no extra copy.
  png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png.image));
  // The stride was computed from the new format: an RGB image 5 pixels wide has 15 bytes per row,
  // passed as -15. No background colour is needed, since alpha is left out only when the file has
  // none.
  if (!png_image_finish_read(&png.image, nullptr, pixels, stride, nullptr)) {
    error = png.Message("corrupt PNG data");
    return false;
  }
  out = {FileKind::Png, width, height, layout};
  return true;
}

// A libjpeg-turbo handle keeps state from its last call, and after an error that state can make
// every later call on it fail ("Bogus marker length"): a handle that saw an error is replaced, so
// each decode and encode stands alone.
class TjHandle {
 public:
  explicit TjHandle(bool compress) : compress_(compress) {}
  ~TjHandle() { Drop(); }
  TjHandle(const TjHandle&) = delete;
  TjHandle& operator=(const TjHandle&) = delete;

  // Creates the handle on first use and again after Drop. A failed creation leaves null, so the
  // next call tries once more.
  tjhandle get() {
    if (handle_ == nullptr) handle_ = compress_ ? tjInitCompress() : tjInitDecompress();
    return handle_;
  }
  // Pointers obtained from get() are dead after this, and so is the error text read through them.
  void Drop() {
    if (handle_) tjDestroy(handle_);
    handle_ = nullptr;
  }

 private:
  // Fixed at construction, because a compressing handle cannot decompress and the reverse.
  bool compress_;
  tjhandle handle_ = nullptr;
};

// One handle per thread and direction: creating one costs more than decoding a small tile.
TjHandle& Decompressor() {
  // Being thread_local, the handle needs no lock, and it is destroyed when its thread ends.
  thread_local TjHandle handle(false);
  return handle;
}
TjHandle& Compressor() {
  thread_local TjHandle handle(true);
  return handle;
}

bool DecodeJpeg(const uint8_t* data, size_t size, const PixelAllocator& allocate, DecodedImage& out,
                std::string& error, bool forceRGBA) {
  tjhandle tj = Decompressor().get();
  if (tj == nullptr) {
    error = "JPEG decoder unavailable";
    return false;
  }
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                          &colorspace) != 0) {
    // The message is copied into `error` before Drop destroys the handle it is read from.
    error = std::string("invalid JPEG header: ") + tjGetErrorStr2(tj);
    Decompressor().Drop();
    return false;
  }
  // A refused size is no TurboJPEG error, so the handle stays in use.
  if (!DimensionsAllowed(width, height, error)) return false;
  // JPEG has no alpha channel; with forceRGBA, TurboJPEG fills in opaque alpha.
  Layout layout = forceRGBA ? Layout::RGBA32 : Layout::RGB24;
  uint8_t* pixels = allocate(width, height, layout);
  if (pixels == nullptr) {
    error = "no buffer for the pixels";
    return false;
  }
  // Warnings (a truncated stream, corrupt segments) count as failures: the picture would be
  // partly grey. Scan limits keep hostile progressive files from taking forever.
  int flags = TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
  // Pitch 0 means rows of exactly width times pixel size, so the allocator's buffer must have no
  // padding between rows.
  if (tjDecompress2(tj, data, static_cast<unsigned long>(size), pixels, width, 0, height,
                    forceRGBA ? TJPF_RGBA : TJPF_RGB, flags) != 0) {
    error = std::string("corrupt JPEG data: ") + tjGetErrorStr2(tj);
    Decompressor().Drop();
    return false;
  }
  out = {FileKind::Jpeg, width, height, layout};
  return true;
}

// The encoders cast the sides to unsigned, where -1 would become 4294967295. The decode limits do
// not apply here.
bool EncodableSize(int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "cannot encode an image of " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  return true;
}

// Alpha-only pixels are encoded as white with that alpha (what sampling them gives).
std::vector<uint8_t> AlphaToRGBA(const uint8_t* pixels, size_t count) {
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) {
    // An alpha of 128 becomes 255, 255, 255, 128.
    rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    rgba[i * 4 + 3] = pixels[i];
  }
  return rgba;
}

}  // namespace

// The size is tested before the bytes are read, so input shorter than a signature is Unknown and
// not read past its end. A match says nothing about the rest of the data; the decoder finds that
// out.
FileKind Sniff(const uint8_t* data, size_t size) {
  if (size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0)
    return FileKind::Png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return FileKind::Jpeg;
  return FileKind::Unknown;
}

int BytesPerPixel(Layout layout) {
  switch (layout) {
    case Layout::Alpha8: return 1;
    case Layout::RGB24: return 3;
    case Layout::RGBA32:
    case Layout::ARGB32: return 4;
  }
  // Reached only by a value outside the enum.
  return 4;
}

// Zero or a negative number does not mean unlimited; it becomes a limit of one pixel per side.
void SetMaxDimension(int pixels) { g_maxDimension = std::max(1, pixels); }

bool Decode(const uint8_t* data, size_t size, const PixelAllocator& allocate, DecodedImage& out,
            std::string& error, bool forceRGBA) {
  if (data == nullptr || size == 0) {
    error = "no image data";
    return false;
  }
  switch (Sniff(data, size)) {
    case FileKind::Png: return DecodePng(data, size, allocate, out, error, forceRGBA);
    case FileKind::Jpeg: return DecodeJpeg(data, size, allocate, out, error, forceRGBA);
    case FileKind::Unknown: break;
  }
  error = "not a PNG or JPEG image";
  return false;
}

std::vector<uint8_t> EncodePng(const uint8_t* pixels, int width, int height, Layout layout,
                               std::string& error, bool fast) {
  if (!EncodableSize(width, height, error)) return {};
  std::vector<uint8_t> converted;
  if (layout == Layout::Alpha8) {
    converted = AlphaToRGBA(pixels, size_t(width) * size_t(height));
    // `pixels` now points into `converted`, which is declared outside this block so that it lives
    // until the image is written.
    pixels = converted.data();
    layout = Layout::RGBA32;
  }
  PngImage png;
  png.image.width = static_cast<png_uint_32>(width);
  png.image.height = static_cast<png_uint_32>(height);
  png.image.format = layout == Layout::RGB24    ? PNG_FORMAT_RGB
                     : layout == Layout::ARGB32 ? PNG_FORMAT_ARGB
                                                : PNG_FORMAT_RGBA;
  if (fast) png.image.flags |= PNG_IMAGE_FLAG_FAST;
  // The row size depends on the width and format set above, so this must follow them. The negative
  // sign tells libpng that the first row in memory is the bottom one.
  png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png.image));
  // The worst-case size is allocated once so the image is compressed once.
  png_alloc_size_t bytes = PNG_IMAGE_PNG_SIZE_MAX(png.image);
  std::vector<uint8_t> out(bytes);
  // `bytes` goes in as the capacity and comes back as the length written, which the resize below
  // trims to.
  if (!png_image_write_to_memory(&png.image, out.data(), &bytes, 0, pixels, stride, nullptr)) {
    error = png.Message("PNG encoding failed");
    return {};
  }
  out.resize(bytes);
  return out;
}

// JPEG stores no alpha, so RGBA and ARGB sources lose theirs and an Alpha8 source comes out plain
// white.
std::vector<uint8_t> EncodeJpg(const uint8_t* pixels, int width, int height, Layout layout,
                               int quality, std::string& error) {
  if (!EncodableSize(width, height, error)) return {};
  tjhandle tj = Compressor().get();
  if (tj == nullptr) {
    error = "JPEG encoder unavailable";
    return {};
  }
  std::vector<uint8_t> converted;
  if (layout == Layout::Alpha8) {
    converted = AlphaToRGBA(pixels, size_t(width) * size_t(height));
    pixels = converted.data();
    layout = Layout::RGBA32;
  }
  int format = layout == Layout::RGB24 ? TJPF_RGB : layout == Layout::ARGB32 ? TJPF_ARGB : TJPF_RGBA;
  // The worst-case size holds only for the same subsampling that is passed to tjCompress2, so
  // change both together.
  unsigned long capacity = tjBufSize(width, height, TJSAMP_420);
  std::vector<uint8_t> out(capacity);
  unsigned char* buffer = out.data();
  unsigned long size = capacity;
  // TJFLAG_NOREALLOC is required because the buffer belongs to the vector; without it TurboJPEG
  // could reallocate memory it does not own. Quality is clamped, so 0 becomes 1 and 150 becomes
  // 100.
  if (tjCompress2(tj, pixels, width, 0, height, format, &buffer, &size, TJSAMP_420,
                  std::clamp(quality, 1, 100), TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC) != 0) {
    error = std::string("JPEG encoding failed: ") + tjGetErrorStr2(tj);
    Compressor().Drop();
    return {};
  }
  out.resize(size);
  return out;
}

}  // namespace engine::image
