#pragma once
// PNG and JPEG bytes to pixels and back, for Texture2D (LoadImage, EncodeToPNG, EncodeToJPG).
//
// Pixel buffers are tightly packed rows, bottom row first (the engine's texture orientation:
// row 0 is the bottom of the picture), so decoding writes straight into a texture's buffer and
// encoding reads straight from it. Decoding never reads outside the given bytes and fails with a
// reason for anything that is not a complete, well-formed image.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::image {

enum class FileKind { Unknown, Png, Jpeg };

// The kind named by the first bytes (signature), Unknown when neither.
FileKind Sniff(const uint8_t* data, size_t size);

// Byte layouts of pixels in a buffer.
enum class Layout {
  Alpha8,  // a
  RGB24,   // r g b
  RGBA32,  // r g b a
  ARGB32,  // a r g b
};
int BytesPerPixel(Layout layout);

// Largest width or height accepted from image bytes (16384 unless changed: fuzzers lower it).
void SetMaxDimension(int pixels);

struct DecodedImage {
  FileKind kind = FileKind::Unknown;
  int width = 0;
  int height = 0;
  Layout layout = Layout::RGBA32;  // RGBA32 or RGB24
};

// Receives the size and layout once the header is read and returns the buffer to fill
// (width * height * BytesPerPixel(layout) bytes), or null to stop.
using PixelAllocator = std::function<uint8_t*(int width, int height, Layout layout)>;

// Decodes PNG (RGBA32 when the file has alpha or transparency, else RGB24) or JPEG (RGB24).
// With `forceRGBA`, the output is RGBA32 in every case. False with `error` set on failure; the
// buffer may then hold a partial picture.
bool Decode(const uint8_t* data, size_t size, const PixelAllocator& allocate, DecodedImage& out,
            std::string& error, bool forceRGBA = false);

// Encoders take bottom-up rows in `layout`. Empty result with `error` set on failure.
// `fast` trades size for speed (no row filters, light deflate): the same pixels in a larger file,
// for pictures that are only read back (screenshots, test pictures).
std::vector<uint8_t> EncodePng(const uint8_t* pixels, int width, int height, Layout layout,
                               std::string& error, bool fast = false);
// Quality is clamped to 1..100; 4:2:0 chroma subsampling.
std::vector<uint8_t> EncodeJpg(const uint8_t* pixels, int width, int height, Layout layout,
                               int quality, std::string& error);

}  // namespace engine::image
