// Texture2D: pixels, formats, sampling, and PNG/JPEG through libpng and libjpeg-turbo.
#include <gtest/gtest.h>

#include "tests/engine/asset/ByteOrder.h"
#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstring>

#include "engine/asset/ImageCodec.h"
#include "engine/asset/Texture2D.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Checks Texture2D on small pictures whose pixels are known exactly: encoding and decoding, format
// conversion, sampling, wrapping, block access and the refusal of bad input. Row order runs
// through all of it, since a texture counts rows from the bottom while image files store the top
// row first. Files are therefore also decoded with libpng and libjpeg-turbo directly, because a
// flip missing from both the encoder and the loader would cancel out in a round trip.
Texture2D* MakeTexture(int w, int h, TextureFormat format = TextureFormat::RGBA32) {
  return New<Texture2D>(w, h, format, false);
}

// A 3x2 picture with a different colour in every pixel; (0, 0) is bottom-left.
Texture2D* Quadrants() {
  auto* t = MakeTexture(3, 2);
  // Pixels run left to right from the bottom row, so (0, 1) is the fourth entry, {255, 255, 0,
  // 128}. The last one has a colour under zero alpha, which shows whether that colour survives.
  t->SetPixels32({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},        // bottom row
                  {255, 255, 0, 128}, {0, 255, 255, 64}, {255, 255, 255, 0}});  // top row
  return t;
}

// The file's rows as stored, top row first, read with libpng itself.
std::vector<uint8_t> PngRowsTopDown(const std::vector<uint8_t>& file, int& w, int& h) {
  // libpng's simplified reader wants a zeroed struct with its version set before the header is
  // read.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void.
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
  // The format is chosen between the two read calls and decides the buffer size: 3 x 2 pixels of
  // RGBA take 24 bytes. A row stride of 0 then means rows without padding, top row first.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  w = int(image.width);
  h = int(image.height);
  return pixels;
}


// A valid PNG whose header claims another size (with a correct header checksum).
std::vector<uint8_t> PngClaimingSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
  // Skips the 8-byte PNG signature. From here the length takes bytes 0 to 3, the type 4 to 7, the
  // width 8 to 11 and the height 12 to 15. The picture is passed by value, so the caller's bytes
  // stay whole.
  uint8_t* ihdr = png.data() + 8;  // length, "IHDR", data, crc
  PutBigEndian(ihdr + 8, w);
  PutBigEndian(ihdr + 12, h);
  uint32_t length = BigEndian(ihdr);
  // The checksum covers type and data but not the length field: 4 + 13 = 17 bytes from offset 4,
  // stored at offset 8 + 13 = 21. With it correct, a loader has to refuse the size itself.
  PutBigEndian(ihdr + 8 + length, uint32_t(crc32(0, ihdr + 4, 4 + length)));
  return png;
}

class TextureTest : public ::testing::Test, protected testsupport::Harness {};

TEST_F(TextureTest, PngRoundTripKeepsPixelsAndBottomUpRows) {
  Texture2D* source = Quadrants();
  std::vector<uint8_t> png = source->EncodeToPNG();
  ASSERT_FALSE(png.empty());

  // In the file the top row comes first: its first pixel is the picture's top-left (0, 1).
  int w = 0, h = 0;
  std::vector<uint8_t> rows = PngRowsTopDown(png, w, h);
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  EXPECT_EQ(Color32(rows[0], rows[1], rows[2], rows[3]), Color32(255, 255, 0, 128));
  // Byte 12 is 3 pixels of 4 bytes further on, the start of the second stored row, which is the
  // picture's bottom row.
  EXPECT_EQ(Color32(rows[12], rows[13], rows[14], rows[15]), Color32(255, 0, 0, 255));

  // Starting at 1 x 1 shows that loading takes over the file's size.
  auto* loaded = MakeTexture(1, 1);
  ASSERT_TRUE(loaded->LoadImage(png));
  EXPECT_EQ(loaded->width(), 3);
  EXPECT_EQ(loaded->height(), 2);
  EXPECT_EQ(loaded->format(), TextureFormat::RGBA32);
  EXPECT_EQ(loaded->GetPixels32(), source->GetPixels32());
  EXPECT_TRUE(loaded->isReadable());
}

// The fast encoding is a larger file of the same pixels, in every layout, a big noisy picture too.
TEST_F(TextureTest, FastPngHoldsTheSamePixels) {
  auto* big = MakeTexture(640, 360, TextureFormat::RGB24);
  std::vector<Color32> pixels(640 * 360);
  uint32_t seed = 7;
  for (size_t i = 0; i < pixels.size(); ++i) {
    // A fixed seed and wrapping 32-bit arithmetic give the same noise on every run; the top four
    // bits keep it between 0 and 15. The green value wraps too: row 256 starts again at 0.
    seed = seed * 1664525u + 1013904223u;
    // Smooth bands with some noise, like a rendered screen.
    pixels[i] = Color32(uint8_t(i % 640 / 3), uint8_t(i / 640), uint8_t(seed >> 28), 255);
  }
  big->SetPixels32(pixels);
  Texture2D* sources[] = {Quadrants(), big, MakeTexture(2, 3, TextureFormat::ARGB32), MakeTexture(3, 1, TextureFormat::Alpha8)};
  sources[2]->SetPixel(1, 2, Color(0.1f, 0.2f, 0.3f, 0.4f));
  sources[3]->SetPixel(2, 0, Color(1, 1, 1, 0.6f));
  for (Texture2D* source : sources) {
    const std::vector<uint8_t> fast = source->EncodeToFastPNG(), small = source->EncodeToPNG();
    ASSERT_FALSE(fast.empty());
    auto* a = MakeTexture(1, 1);
    auto* b = MakeTexture(1, 1);
    ASSERT_TRUE(a->LoadImage(fast));
    ASSERT_TRUE(b->LoadImage(small));
    // The loads are compared with each other, not with the source's format, as a PNG need not come
    // back as ARGB32 or Alpha8.
    EXPECT_EQ(a->format(), b->format());
    EXPECT_EQ(a->width(), source->width());
    EXPECT_EQ(a->height(), source->height());
    EXPECT_EQ(a->GetPixels32(), b->GetPixels32());
    EXPECT_EQ(a->GetPixels32(), source->GetPixels32());
  }
}

TEST_F(TextureTest, PngWithoutAlphaLoadsAsRGB24AndFormatsConvert) {
  auto* rgb = MakeTexture(2, 2, TextureFormat::RGB24);
  rgb->SetPixel(0, 0, Color(1, 0, 0));
  rgb->SetPixel(1, 1, Color(0, 0, 1));
  auto* loaded = MakeTexture(1, 1);
  ASSERT_TRUE(loaded->LoadImage(rgb->EncodeToPNG()));
  EXPECT_EQ(loaded->format(), TextureFormat::RGB24);
  EXPECT_EQ(Color32(loaded->GetPixel(0, 0)), Color32(255, 0, 0, 255));
  EXPECT_EQ(Color32(loaded->GetPixel(1, 1)), Color32(0, 0, 255, 255));
  // This pixel was never written: it reads as black, and as opaque because RGB24 stores no alpha.
  EXPECT_EQ(Color32(loaded->GetPixel(1, 0)), Color32(0, 0, 0, 255));

  // ARGB32 keeps alpha first in memory and encodes like any other format.
  auto* argb = MakeTexture(1, 1, TextureFormat::ARGB32);
  argb->SetPixel(0, 0, Color32(10, 20, 30, 40).operator Color());
  // Raw bytes are in alpha, red, green, blue order, and the trip through float colours gives back
  // the same whole numbers.
  EXPECT_EQ(argb->GetRawTextureData(), (std::vector<uint8_t>{40, 10, 20, 30}));
  ASSERT_TRUE(loaded->LoadImage(argb->EncodeToPNG()));
  EXPECT_EQ(loaded->GetPixels32()[0], Color32(10, 20, 30, 40));

  // Alpha-only textures read as white with that alpha.
  auto* alpha = MakeTexture(1, 1, TextureFormat::Alpha8);
  alpha->SetPixel(0, 0, Color(0.2f, 0.3f, 0.4f, 0.5f));
  // The colour is dropped and the alpha rounds up: 0.5 x 255 = 127.5 becomes 128.
  EXPECT_EQ(alpha->GetPixels32()[0], Color32(255, 255, 255, 128));
}

TEST_F(TextureTest, JpegDecodesAsRGB24WithRowsFlipped) {
  // Top half red, bottom half blue.
  auto* source = MakeTexture(16, 16, TextureFormat::RGB24);
  // Rows below 8 are the bottom half, because y counts upwards.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) source->SetPixel(x, y, y < 8 ? Color(0, 0, 1) : Color(1, 0, 0));
  std::vector<uint8_t> jpg = source->EncodeToJPG(95);
  ASSERT_GT(jpg.size(), 2u);
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);

  // libjpeg-turbo reading top-down sees red first.
  tjhandle tj = tjInitDecompress();
  std::vector<uint8_t> topDown(16 * 16 * 3);
  ASSERT_EQ(tjDecompress2(tj, jpg.data(), jpg.size(), topDown.data(), 16, 0, 16, TJPF_RGB, 0), 0);
  tjDestroy(tj);
  EXPECT_GT(topDown[0], 200);
  EXPECT_LT(topDown[2], 60);

  auto* loaded = MakeTexture(1, 1);
  ASSERT_TRUE(loaded->LoadImage(jpg));
  EXPECT_EQ(loaded->format(), TextureFormat::RGB24);
  EXPECT_EQ(loaded->width(), 16);
  // JPEG loses detail, so the limits are loose and the samples come from rows 2 and 13, well away
  // from the colour edge between rows 7 and 8.
  Color bottom = loaded->GetPixel(8, 2), top = loaded->GetPixel(8, 13);
  EXPECT_GT(bottom.b, 0.8f);
  EXPECT_LT(bottom.r, 0.2f);
  EXPECT_GT(top.r, 0.8f);
  EXPECT_LT(top.b, 0.2f);
  // Lower quality gives a smaller file of the same picture.
  EXPECT_LT(source->EncodeToJPG(10).size(), jpg.size());
}

TEST_F(TextureTest, CorruptOrTruncatedBytesFailAndLeaveTheTextureAlone) {
  std::vector<uint8_t> png = Quadrants()->EncodeToPNG();
  auto* big = MakeTexture(64, 64, TextureFormat::RGB24);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) big->SetPixel(x, y, Color(x / 64.0f, y / 64.0f, 0.5f));
  std::vector<uint8_t> jpg = big->EncodeToJPG();

  std::vector<uint8_t> badIdat = big->EncodeToPNG();
  badIdat[badIdat.size() / 2] ^= 0x5A;  // damaged compressed data or checksum
  // Entropy-coded data has no checksum; a broken frame header is what a decoder can see.
  std::vector<uint8_t> badJpeg = jpg;
  // 0xFF 0xC0 starts a baseline frame header: marker (2 bytes), length (2), precision (1), height
  // (2) and width (2), which puts the component count at offset 9. The loop bound keeps that
  // offset inside the data.
  for (size_t i = 0; i + 9 < badJpeg.size(); ++i) {
    if (badJpeg[i] == 0xFF && badJpeg[i + 1] == 0xC0) {
      badJpeg[i + 9] = 0;  // no colour components
      break;
    }
  }

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The cuts fall at chosen places. 20 bytes are the signature, the length, the type and the
  // width, so the height is missing. The closing PNG chunk takes 12 bytes, so dropping 14 also
  // cuts two bytes from the checksum before it. The last 2 bytes of a JPEG are its end marker.
  const Case cases[] = {
      {"empty", {}},
      {"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"PNG signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
      {"PNG cut in the header", std::vector<uint8_t>(png.begin(), png.begin() + 20)},
      {"PNG cut in half", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2))},
      {"PNG cut before its last checksum", std::vector<uint8_t>(png.begin(), png.end() - 14)},
      {"PNG with damaged data", badIdat},
      {"PNG claiming 20000 x 20000", PngClaimingSize(png, 20000, 20000)},
      {"PNG claiming 0 x 4", PngClaimingSize(png, 0, 4)},
      {"JPEG marker only", {0xFF, 0xD8, 0xFF}},
      {"JPEG cut in half", std::vector<uint8_t>(jpg.begin(), jpg.begin() + long(jpg.size() / 2))},
      {"JPEG without its end", std::vector<uint8_t>(jpg.begin(), jpg.end() - 2)},
      {"JPEG with a damaged frame header", badJpeg},
  };
  // One texture takes every bad input in turn, so it must still hold its first pixels after the
  // last.
  auto* target = Quadrants();
  std::vector<Color32> before = target->GetPixels32();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without clearing, an error logged by an earlier case would satisfy this one.
    log().Clear();
    EXPECT_FALSE(target->LoadImage(c.bytes));
    EXPECT_TRUE(log().Contains(LogLevel::Error, "Texture2D.LoadImage"));
    EXPECT_EQ(target->width(), 3);
    EXPECT_EQ(target->height(), 2);
    EXPECT_EQ(target->GetPixels32(), before);
  }
}

TEST_F(TextureTest, BilinearSamplingFollowsTheWrapMode) {
  auto* t = MakeTexture(2, 1);
  t->SetPixel(0, 0, Color(0, 0, 0, 1));
  t->SetPixel(1, 0, Color(1, 1, 1, 1));
  // A coordinate u falls at u x width - 0.5 in pixels. For width 2, 0.25 gives 0 and 0.75 gives 1,
  // while 0.375 gives 0.25, a quarter of the way from black to white.
  EXPECT_NEAR(t->GetPixelBilinear(0.25f, 0.5f).r, 0.0f, 1e-6);  // centre of pixel 0
  EXPECT_NEAR(t->GetPixelBilinear(0.75f, 0.5f).r, 1.0f, 1e-6);  // centre of pixel 1
  EXPECT_NEAR(t->GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-6);
  EXPECT_NEAR(t->GetPixelBilinear(0.375f, 0.5f).r, 0.25f, 1e-6);

  // At the left edge, Repeat blends with the right-most pixel, Clamp does not.
  t->SetWrapMode(TextureWrapMode::Repeat);
  // Here 0 x 2 - 0.5 = -0.5, half-way between pixel -1 and pixel 0. Repeat takes pixel 1 for -1,
  // giving 0.5. At 1.25 the position is 2, which Repeat reads as pixel 0 and Clamp as pixel 1.
  EXPECT_NEAR(t->GetPixelBilinear(0.0f, 0.5f).r, 0.5f, 1e-6);
  EXPECT_NEAR(t->GetPixelBilinear(1.25f, 0.5f).r, 0.0f, 1e-6);
  t->SetWrapMode(TextureWrapMode::Clamp);
  EXPECT_NEAR(t->GetPixelBilinear(0.0f, 0.5f).r, 0.0f, 1e-6);
  EXPECT_NEAR(t->GetPixelBilinear(1.25f, 0.5f).r, 1.0f, 1e-6);
  // Non-finite coordinates give a texel, not undefined behaviour.
  t->GetPixelBilinear(std::numeric_limits<float>::quiet_NaN(), 1e30f);
}

TEST_F(TextureTest, ScaledBilinearIsPerPixelSamplingToTheBit) {
  struct Case {
    TextureFormat format;
    TextureWrapMode wrap;
    int w, h, tw, th;
  };
  // Samples are taken at x / width with no half pixel added. At equal size, x = 2 of 5 lands at 2
  // - 0.5 = 1.5, so even that case blends neighbours and is no plain copy.
  const Case cases[] = {
      {TextureFormat::RGBA32, TextureWrapMode::Repeat, 7, 5, 16, 3},  // wider and flatter
      {TextureFormat::RGB24, TextureWrapMode::Clamp, 9, 4, 4, 9},
      {TextureFormat::ARGB32, TextureWrapMode::Mirror, 5, 6, 5, 6},    // same size: still half-texel shifted
      {TextureFormat::Alpha8, TextureWrapMode::MirrorOnce, 3, 3, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    auto* source = MakeTexture(c.w, c.h, c.format);
    // Fills the storage directly with scattered but repeatable bytes: index 0 gives 0 and index 1
    // gives 158.
    for (size_t i = 0; i < source->rawData().size(); ++i) source->rawData()[i] = uint8_t((i * 2654435761u) >> 24);
    // Only the horizontal mode varies while the vertical one stays Clamp, so mixing up the two
    // axes can show.
    source->SetWrapModeU(c.wrap);
    source->SetWrapModeV(TextureWrapMode::Clamp);
    Texture2D* scaled = source->ScaledBilinear(c.tw, c.th);
    ASSERT_EQ(scaled->width(), c.tw);
    ASSERT_EQ(scaled->height(), c.th);
    EXPECT_EQ(scaled->format(), c.format);
    EXPECT_FALSE(scaled->mipmap());
    for (int y = 0; y < c.th; ++y)
      for (int x = 0; x < c.tw; ++x)
        ASSERT_EQ(scaled->Texel32(x, y),
                  Color32(source->GetPixelBilinear(float(x) / float(c.tw), float(y) / float(c.th))))
            << x << "," << y;
  }
}

TEST_F(TextureTest, OutOfRangeCoordinatesWrapOnReadAndAreIgnoredOnWrite) {
  auto* t = MakeTexture(4, 1);
  // Red tells which pixel was read: 0, 0.25, 0.5 or 0.75. Stored in 8 bits, 0.25 becomes 64 / 255,
  // which is why the comparison allows half a step.
  for (int x = 0; x < 4; ++x) t->SetPixel(x, 0, Color(x / 4.0f, 0, 0, 1));
  struct Case {
    TextureWrapMode mode;
    int x;
    int expected;
  };
  // In a row of 4, Mirror reflects at the edge and repeats the edge pixel: -1 reads 0, 4 reads 3
  // and 6 reads 1. MirrorOnce reflects a single time and then clamps: -2 reads 1, but -9 would be
  // 8 and stops at 3.
  const Case cases[] = {
      {TextureWrapMode::Repeat, -1, 3}, {TextureWrapMode::Repeat, 5, 1},    {TextureWrapMode::Clamp, -3, 0},
      {TextureWrapMode::Clamp, 9, 3},   {TextureWrapMode::Mirror, -1, 0},   {TextureWrapMode::Mirror, 4, 3},
      {TextureWrapMode::Mirror, 6, 1},  {TextureWrapMode::MirrorOnce, -2, 1}, {TextureWrapMode::MirrorOnce, -9, 3},
  };
  for (const Case& c : cases) {
    t->SetWrapMode(c.mode);
    EXPECT_NEAR(t->GetPixel(c.x, 0).r, c.expected / 4.0f, 0.5f / 255) << int(c.mode) << " at " << c.x;
  }
  // The whole storage is compared, so a write that wrapped round to another pixel would be
  // noticed.
  std::vector<uint8_t> before = t->GetRawTextureData();
  t->SetPixel(-1, 0, Color::white());
  t->SetPixel(4, 0, Color::white());
  t->SetPixel(0, 1, Color::white());
  EXPECT_EQ(t->GetRawTextureData(), before);
}

TEST_F(TextureTest, BlocksSizesAndReadability) {
  auto* t = Quadrants();
  // The block runs from its bottom row up: (1, 0), (2, 0), (1, 1), (2, 1). Entry 0 is green and
  // entry 3 the transparent white.
  std::vector<Color> block = t->GetPixels(1, 0, 2, 2);
  ASSERT_EQ(block.size(), 4u);
  EXPECT_EQ(Color32(block[0]), Color32(0, 255, 0, 255));
  EXPECT_EQ(Color32(block[3]), Color32(255, 255, 255, 0));
  // Columns 2 and 3 are asked for, but the picture ends at column 2; the result is empty, not cut
  // to fit.
  EXPECT_TRUE(t->GetPixels(2, 0, 2, 1).empty());
  t->SetPixels(std::vector<Color>(5));  // wrong count: logged, nothing changes
  EXPECT_TRUE(log().Contains(LogLevel::Error, "SetPixels"));
  EXPECT_EQ(Color32(t->GetPixel(0, 0)), Color32(255, 0, 0, 255));

  // The new storage is 5 x 7 x 3 = 105 zero bytes; nothing of the old picture is carried over.
  ASSERT_TRUE(t->Reinitialize(5, 7, TextureFormat::RGB24, false));
  EXPECT_EQ(t->width(), 5);
  EXPECT_EQ(t->height(), 7);
  EXPECT_EQ(t->GetRawTextureData(), std::vector<uint8_t>(5 * 7 * 3, 0));
  EXPECT_FALSE(t->Reinitialize(0, 7));
  // A bad size makes the constructor throw, while Reinitialize reports it by returning false.
  EXPECT_THROW(New<Texture2D>(Texture::kMaxSize + 1, 1), std::invalid_argument);
  // The longer side decides: 256, 128, 64, 32, 16, 8, 4, 2, 1 are 9 levels.
  EXPECT_EQ(New<Texture2D>(256, 16)->mipmapCount(), 9);

  uint32_t updates = t->updateCount();
  // The second argument gives up the readable pixels, so this comes after the checks that read
  // them.
  t->Apply(false, true);
  EXPECT_GT(t->updateCount(), updates);
  EXPECT_FALSE(t->isReadable());
  log().Clear();
  // Reading is still allowed to be called: it logs an error and gives the clear colour, and
  // encoding gives no bytes.
  EXPECT_EQ(t->GetPixel(0, 0), Color::clear());
  EXPECT_TRUE(t->EncodeToPNG().empty());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "is not readable"));
}

}  // namespace
