// Device facts, permissions by platform, the clipboard, WeChat registration, and text widths
// against the font's own advances.
#include <gtest/gtest.h>

#include <string>

#include "engine/object/GameObject.h"
#include "engine/platformsvc/Services.h"
#include "engine/text/FontFace.h"
#include "engine/ui/Text.h"
#include "tests/support/Harness.h"
#include "tools/Tools.h"

namespace vantaro {
namespace {

using engine::platformsvc::RuntimePlatform;
using engine::platformsvc::Services;

class ToolsDevice : public ::testing::Test, protected testsupport::Harness {
 protected:
  // Services holds process-wide state, so it goes back to the desktop set both before and after a
  // test. A permission service or platform swapped in by one test would otherwise reach the next.
  ToolsDevice() { Services::ResetToDesktop(); }
  ~ToolsDevice() override { Services::ResetToDesktop(); }
  engine::Text* text = engine::GameObject::Create("label")->AddComponent<engine::Text>();
};

TEST_F(ToolsDevice, DeviceFactsInTheirOrder) {
  const auto infos = Tools::GetDeviceInfos();
  ASSERT_EQ(infos.size(), 6u);
  EXPECT_FALSE(infos[0].empty());
  EXPECT_EQ(infos[1], Tools::GetDeviceInfos()[1]) << "the identifier is stable";
  EXPECT_EQ(infos[1].size(), 32u);
  // std::stoi throws on text that does not begin with a number, so this also pins slot 3 down as a
  // numeric string.
  EXPECT_GT(std::stoi(infos[3]), 0) << "memory in MB";
  EXPECT_EQ(infos[5], "Desktop");
}

// Grants only the camera.
class CameraOnly : public engine::platformsvc::Permissions {
 public:
  void RequestUserPermission(std::string_view) override {}
  bool HasUserAuthorizedPermission(std::string_view p) override { return p == "android.permission.CAMERA"; }
};

TEST_F(ToolsDevice, PermissionsAreAskedOnAndroidOnly) {
  // The installed service would refuse RECORD_AUDIO, so the true result on the desktop platform
  // shows that its refusal is not heeded there.
  Services::SetPermissions(std::make_shared<CameraOnly>());
  EXPECT_TRUE(Tools::CheckPermission("android.permission.RECORD_AUDIO")) << "elsewhere: true";
  Services::desktopDevice()->SetPlatform(RuntimePlatform::Android);
  EXPECT_TRUE(Tools::CheckPermission("android.permission.CAMERA"));
  EXPECT_FALSE(Tools::CheckPermission("android.permission.RECORD_AUDIO"));
}

TEST_F(ToolsDevice, ClipboardAndWeChatRegistrationGoThroughThePlatform) {
  Tools::CopyString("卫星 ok");
  EXPECT_EQ(Services::device().Clipboard(), "卫星 ok");
  Tools::RegWx();
  const auto calls = Services::desktopActivity()->calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().method, "regToWx");
  EXPECT_TRUE(calls.back().args.empty());
}

TEST_F(ToolsDevice, TextLengthIsTheSumOfTheFontsAdvances) {
  engine::FontFace* face = engine::FontFace::Default();
  ASSERT_NE(face, nullptr);
  text->fontSize = 30;
  int expected = 0;
  // Each advance is rounded on its own before it is added: two advances of 10.4 make 10 + 10 = 20,
  // whereas rounding their sum of 20.8 would give 21.
  for (float a : face->AdvanceWidths("Sat 卫星", 30)) expected += static_cast<int>(a + 0.5f);
  EXPECT_EQ(Tools::CalculateLengthOfText("Sat 卫星", text), expected);
  EXPECT_GT(expected, 0);
  text->fontStyle = engine::FontStyle::Bold;
  EXPECT_GE(Tools::CalculateLengthOfText("Sat 卫星", text), expected) << "emboldened glyphs are no narrower";
  EXPECT_EQ(Tools::CalculateLengthOfText("", text), 0);
  EXPECT_THROW(Tools::CalculateLengthOfText("x", nullptr), std::invalid_argument);
}

TEST_F(ToolsDevice, InterceptContentLeavesAHundredPixelsForTheEllipsis) {
  text->fontSize = 20;
  const std::string message = "卫星轨道和地面站的距离😀很远";
  // The text may fill the limit minus 100. At 100 or less nothing is left for it, yet one
  // character is still kept before the ellipsis.
  EXPECT_EQ(Tools::InterceptContent(message, 100, text), "卫...") << "100 or less: the first character";
  EXPECT_EQ(Tools::InterceptContent(message, -5, text), "卫...");
  EXPECT_EQ(Tools::InterceptContent(message, 100000, text), message) << "fits: no ellipsis";
  const int width = Tools::CalculateLengthOfText("卫星", text);
  // The limit minus 100 is exactly the width of two characters, so text that just fills the space
  // is kept and the third character is cut.
  EXPECT_EQ(Tools::InterceptContent(message, 100 + width, text), "卫星...");
  // The emoji takes two UTF-16 units, so a cut counted in units could leave half of it.
  EXPECT_EQ(Tools::InterceptContent("😀😀", 100, text), "😀...") << "a character outside the basic plane stays whole";
}

}  // namespace
}  // namespace vantaro
