// Tiny hostile asset files: pictures that claim huge sizes, ZIP entries that lie about theirs,
// descriptions nested 100,000 levels deep, and a broken JPEG that must not spoil later ones.
#include <gtest/gtest.h>

#include "tests/engine/asset/ByteOrder.h"
#include <zlib.h>

#include <cstring>

#include "engine/asset/AssetBundle.h"
#include "engine/asset/AssetLimits.h"
#include "engine/asset/BundleFormat.h"
#include "engine/asset/ImageCodec.h"
#include "engine/asset/Texture2D.h"
#include "engine/asset/Zip.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Builds small files in memory with the engine's own encoders and ZIP writer, patches header
// fields or nests their JSON too deeply, and checks that the readers refuse them with a precise
// error. Inputs go straight into image::Decode or zip::Reader, which return the error as a string,
// or through LoadImage and AssetBundle, which leave it in the harness log. Several tests then read
// a good neighbour to show that one bad input spoils nothing else. Tests that lower assetLimits()
// change state shared with later tests, so TearDown restores it.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// ZIP stores numbers lowest byte first, the reverse of PNG: 1000 (0x3E8) is written as E8 03 00
// 00.
void PutLittleEndian(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> SmallPng() {
  auto* t = New<Texture2D>(2, 2, TextureFormat::RGBA32, false);
  std::vector<uint8_t> png = t->EncodeToPNG();
  Object::DestroyImmediate(t);
  return png;
}

// A valid small PNG whose header claims w x h pixels (with a correct header checksum).
std::vector<uint8_t> PngClaiming(uint32_t w, uint32_t h) {
  std::vector<uint8_t> png = SmallPng();
  // The 8-byte PNG signature comes first, so the header chunk starts at offset 8: length at +0,
  // type at +4, width at +8, height at +12.
  uint8_t* ihdr = png.data() + 8;
  PutBigEndian(ihdr + 8, w);
  PutBigEndian(ihdr + 12, h);
  uint32_t length = BigEndian(ihdr);
  // The checksum covers the type and the data, so it must be computed after both sizes are
  // written. With the header's length of 13 it spans 17 bytes and is stored at +21. A stale one
  // could get the file refused for damage instead of for its size.
  PutBigEndian(ihdr + 8 + length, uint32_t(crc32(0, ihdr + 4, 4 + length)));
  return png;
}

// Takes the entries by value so that their bytes can be moved into the writer.
std::vector<uint8_t> Archive(std::vector<std::pair<std::string, std::vector<uint8_t>>> entries) {
  zip::Writer writer;
  for (auto& [name, bytes] : entries) writer.Add(name, std::move(bytes), true);
  return writer.Finish();
}

// Rewrites the uncompressed size that the local and central headers declare for every entry
// named `name`: the archive then lies about it.
void DeclareSize(std::vector<uint8_t>& zip, const std::string& name, uint32_t size) {
  int patched = 0;
  // Scans every offset for the two header signatures instead of walking the archive. The bound
  // keeps the 46 fixed bytes of a central header inside the buffer.
  for (size_t i = 0; i + 46 < zip.size(); ++i) {
    const uint8_t* p = zip.data() + i;
    bool local = std::memcmp(p, "PK\x03\x04", 4) == 0;
    bool central = std::memcmp(p, "PK\x01\x02", 4) == 0;
    if (!local && !central) continue;
    size_t nameAt = local ? 30 : 46;
    // The name length is a 16-bit little-endian field, at 26 in a local header and 28 in a central
    // one. Comparing it first stops a longer name that merely begins with `name` from matching.
    size_t nameLength = size_t(p[local ? 26 : 28]) | size_t(p[local ? 27 : 29]) << 8;
    if (nameLength != name.size() || std::memcmp(p + nameAt, name.data(), name.size()) != 0) continue;
    PutLittleEndian(zip.data() + i + (local ? 22 : 24), size);
    ++patched;
  }
  // One local and one central header must have matched; any other count means the test archive is
  // not what the test expects. ASSERT leaves only this helper, not the calling test.
  ASSERT_EQ(patched, 2);
}

class HostileAssetTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // assetLimits() outlives a test, so a budget lowered here would otherwise make later tests fail.
  void TearDown() override { assetLimits() = AssetLimits{}; }
};

TEST_F(HostileAssetTest, PicturesBeyondThePixelBudgetFailBeforeAnyBufferExists) {
  struct Case {
    uint32_t w, h;
    bool fits;
  };
  // 8192x8192 is 67,108,864 pixels and just fits; one more row does not. 16385x1 has few pixels
  // but is refused too, so a single side is also limited.
  const Case cases[] = {{16384, 16384, false}, {8192, 8193, false}, {8192, 8192, true}, {16385, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    std::vector<uint8_t> png = PngClaiming(c.w, c.h);
    bool allocated = false;
    image::DecodedImage decoded;
    std::string error;
    // The allocator refuses, so a picture that fits fails without a buffer either.
    auto allocate = [&allocated](int, int, image::Layout) -> uint8_t* {
      allocated = true;
      return nullptr;
    };
    EXPECT_FALSE(image::Decode(png.data(), png.size(), allocate, decoded, error));
    // Decode fails for every row, so this flag tells them apart: an oversized header must be
    // refused before the allocator is called, a fitting one must get as far as calling it.
    EXPECT_EQ(allocated, c.fits) << error;
    if (!c.fits) {
      EXPECT_NE(error.find("pixels exceeds"), std::string::npos) << error;
    }
  }
  // SmallPng holds 2x2 = 4 pixels, one over this budget. The failed load must leave the texture at
  // its old width.
  assetLimits().maxImagePixels = 3;
  auto* texture = New<Texture2D>(1, 1, TextureFormat::RGBA32, false);
  EXPECT_FALSE(texture->LoadImage(SmallPng()));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "image of 2x2 pixels exceeds the budget of 3 pixels"));
  EXPECT_EQ(texture->width(), 1);
}

TEST_F(HostileAssetTest, ATinyBundleWithAHugePictureFailsItsLoad) {
  const std::string index =
      R"({"format":1,"name":"t.ab","assets":[{"name":"big","kind":"Texture2D","entry":"big.png"}]})";
  std::vector<uint8_t> bundle = Archive({{"index.json", Bytes(index)}, {"big.png", PngClaiming(16384, 16384)}});
  ASSERT_LT(bundle.size(), 1024u);
  AssetBundle* b = AssetBundle::LoadFromMemory(bundle);
  // Opening succeeds because the picture is not decoded until LoadAsset asks for it.
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->LoadAsset("big"), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "image of 16384x16384 pixels exceeds the budget"));
  b->Unload(true);
}

TEST_F(HostileAssetTest, EntriesStopAtTheirDeclaredSizeAndAtTheCap) {
  const std::vector<uint8_t> zeros(2 << 20, 0);  // deflates to a few kilobytes
  std::vector<uint8_t> lying = Archive({{"big.txt", zeros}, {"ok.txt", Bytes("fine")}});
  // The data still inflates to 2,097,152 bytes while both headers now say 1000, so the reader can
  // notice only while inflating.
  DeclareSize(lying, "big.txt", 1000);
  std::string error;
  auto reader = zip::Reader::OpenMemory(lying, error);
  ASSERT_NE(reader, nullptr) << error;
  std::vector<uint8_t> out;
  EXPECT_FALSE(reader->Read("big.txt", out, error));
  EXPECT_EQ(error, "entry 'big.txt' is damaged: it inflates past its declared 1000 bytes");
  // No partial output may remain from the bytes inflated before the failure.
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(reader->Read("ok.txt", out, error)) << error;
  EXPECT_EQ(out, Bytes("fine"));

  // An honest entry larger than the cap is refused from its declared size.
  assetLimits().maxBundleEntryBytes = 1 << 20;
  auto honest = zip::Reader::OpenMemory(Archive({{"big.txt", zeros}}), error);
  ASSERT_NE(honest, nullptr);
  EXPECT_FALSE(honest->Read("big.txt", out, error));
  EXPECT_EQ(error, "entry 'big.txt' is too large (2097152 bytes, the limit is 1048576)");
}

TEST_F(HostileAssetTest, BundleEntriesInflateOnlyWhenFirstUsed) {
  const std::string index = R"({"format":1,"name":"s.ab","assets":[{"name":"t","kind":"TextAsset","entry":"t.txt"}],)"
                            R"("scenes":[{"name":"Lying","path":"Assets/s/Lying.scene.json","entry":"lying.json"}]})";
  std::vector<uint8_t> bytes = Archive({{"index.json", Bytes(index)},
                                        {"t.txt", Bytes("text")},
                                        {"lying.json", Bytes(R"({"objects":[)" + std::string(100000, ' ') + "]}")}});
  // The scene is valid JSON of 100,014 bytes, mostly spaces, so the false size of 20 is the only
  // reason for it to fail.
  DeclareSize(bytes, "lying.json", 20);
  AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
  ASSERT_NE(bundle, nullptr);
  // The message is built only when the check fails, so element 0 exists whenever it is read.
  EXPECT_TRUE(log().Lines().empty()) << log().Lines()[0].text;  // the scene was not read yet
  // The scene is known from the index alone, so this holds although its entry cannot be read.
  EXPECT_TRUE(SceneManager::CanLoad("Lying"));
  EXPECT_FALSE(SceneManager::LoadScene("Lying").IsValid());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "cannot read scene 'Assets/s/Lying.scene.json': entry 'lying.json' is "
                                              "damaged: it inflates past its declared 20 bytes"));
  EXPECT_NE(bundle->LoadAsset("t"), nullptr);
  bundle->Unload(true);
}

TEST_F(HostileAssetTest, DescriptionsNestedTooDeeplyFailTheirAssetNotTheProcess) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string index =
      R"({"format":1,"name":"d.ab","assets":[)"
      R"({"name":"m","kind":"Material","entry":"m"},{"name":"a","kind":"SpriteAtlas","entry":"a"},)"
      R"({"name":"p","kind":"Prefab","entry":"p"},{"name":"f","kind":"AssetBundleManifest","entry":"f"}]})";
  // The index itself is shallow, so the bundle opens. Each of the four asset kinds then meets the
  // deep arrays, three of them inside a field of an otherwise ordinary object.
  AssetBundle* bundle = AssetBundle::LoadFromMemory(Archive({{"index.json", Bytes(index)},
                                                             {"m", Bytes(R"({"shader":"S","floats":)" + deep + "}")},
                                                             {"a", Bytes(deep)},
                                                             {"p", Bytes(R"({"name":"P","children":)" + deep + "}")},
                                                             {"f", Bytes(R"({"bundles":)" + deep + "}")}}));
  ASSERT_NE(bundle, nullptr);
  for (const char* name : {"m", "a", "p", "f"}) {
    SCOPED_TRACE(name);
    // Without clearing, the first asset's error would satisfy the check for the other three.
    log().Clear();
    EXPECT_EQ(bundle->LoadAsset(name), nullptr);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "nested too deeply"));
  }
  bundle->Unload(true);
}

// A JPEG with its frame height set to zero.
std::vector<uint8_t> JpegWithZeroHeight(std::vector<uint8_t> jpg) {
  for (size_t i = 0; i + 8 < jpg.size(); ++i) {
    // FF C0 marks a baseline frame header. Two length bytes and one precision byte follow the
    // marker, which puts the height at +5 and +6.
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
      jpg[i + 5] = 0;
      jpg[i + 6] = 0;
      return jpg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpg;
}

TEST_F(HostileAssetTest, ABrokenJpegLeavesLaterDecodesUntouched) {
  auto* source = New<Texture2D>(16, 8, TextureFormat::RGB24, false);
  source->SetPixel(3, 3, Color(1, 0, 0));
  const std::vector<uint8_t> good = source->EncodeToJPG(90);
  const std::vector<uint8_t> broken = JpegWithZeroHeight(good);
  auto* texture = New<Texture2D>(1, 1, TextureFormat::RGBA32, false);
  // Repeating the pair also puts a broken decode after a good one, so state left behind by either
  // kind would show in a later round.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FALSE(texture->LoadImage(broken));
    ASSERT_TRUE(texture->LoadImage(good));
    EXPECT_EQ(texture->width(), 16);
    EXPECT_EQ(texture->height(), 8);
  }
}

}  // namespace
