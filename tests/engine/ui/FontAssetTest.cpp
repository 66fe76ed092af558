// Fonts in bundles: packing checks the file, loading registers its face under the asset's name, and
// texts set to that font measure and draw with it instead of the built-in face.
#include <gtest/gtest.h>

#include "engine/asset/AssetBundle.h"
#include "engine/asset/Packer.h"
#include "engine/io/Files.h"
#include "engine/object/GameObject.h"
#include "engine/text/FontFace.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "tests/engine/asset/AssetFiles.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

constexpr const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class FontAssetTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    RegisterUiComponents();
    ASSERT_TRUE(fs::IsFile(kMono)) << kMono << " is missing (scripts/setup.sh installs fonts-dejavu-core)";
  }
  float Width(Font* font, const std::string& text) {
    auto* label = GameObject::Create("label")->AddComponent<Text>();
    label->font = font;
    label->fontSize = 40;
    label->text = text;
    return label->preferredWidth();
  }
  testsupport::TempDir src_, out_;
};

TEST_F(FontAssetTest, ABundledFontDrawsItsTexts) {
  assettest::Write(src_ / "bundles/fonts/mono.ttf", *fs::ReadBytes(kMono));
  PackReport report = PackBundles(src_.path(), out_.path());
  ASSERT_TRUE(report.ok) << report.error;
  AssetBundle* bundle = AssetBundle::LoadFromFile(out_ / "fonts.ab");
  ASSERT_NE(bundle, nullptr);
  auto* mono = bundle->LoadAsset<Font>("mono");
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono->name(), "mono");
  EXPECT_NE(FontFace::Named("mono"), FontFace::Default());
  // Every glyph of the monospaced face is 0.6 em wide; the built-in face's "i" is far narrower.
  EXPECT_NEAR(Width(mono, "iiii"), Width(mono, "MMMM"), 1.0f);
  EXPECT_NEAR(Width(mono, "iiii"), 4 * 0.6f * 40, 3.0f);
  EXPECT_LT(Width(nullptr, "iiii"), Width(mono, "iiii") * 0.7f);
  // A second load of the same font keeps the face already in use.
  FontFace* face = FontFace::Named("mono");
  bundle->Unload(true);
  AssetBundle* again = AssetBundle::LoadFromFile(out_ / "fonts.ab");
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->LoadAsset<Font>("mono"), nullptr);
  EXPECT_EQ(FontFace::Named("mono"), face);
}

TEST_F(FontAssetTest, AFileThatIsNoFontIsRefusedWhenPacked) {
  assettest::Write(src_ / "bundles/fonts/broken.ttf", "not a font at all");
  PackReport report = PackBundles(src_.path(), out_.path());
  EXPECT_FALSE(report.ok);
  EXPECT_NE(report.error.find("broken.ttf"), std::string::npos) << report.error;
  EXPECT_NE(report.error.find("not a TrueType or OpenType font"), std::string::npos) << report.error;
}

}  // namespace
