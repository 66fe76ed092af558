// Camera capture into a screen-sized picture, and the gallery pick through the platform's picker.
#include <gtest/gtest.h>

#include <vector>

#include "engine/asset/Texture2D.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/io/Files.h"
#include "engine/object/GameObject.h"
#include "engine/platformsvc/Services.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "tests/support/Harness.h"
#include "tools/Tools.h"

namespace vantaro {
namespace {

using engine::platformsvc::Services;

// The services and the screen size are static state shared by the whole process, so the fixture
// sets them before each test body and resets them afterwards. Its destructor body runs before
// ~Harness, so the engine has not been shut down yet when they are reset.
class ToolsCapture : public ::testing::Test, protected testsupport::Harness {
 protected:
  ToolsCapture() {
    Services::ResetToDesktop();
    engine::Screen::SetResolution(64, 32);
  }
  ~ToolsCapture() override {
    engine::Screen::SetResolution(1920, 1080);
    Services::ResetToDesktop();
  }
};

TEST_F(ToolsCapture, ScreenShotRendersTheCameraOnceIntoAScreenSizedPicture) {
  auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  cam->backgroundColor = engine::Color(1, 0, 0, 1);
  // No frame is stepped in this test, so the picture has to come from the call itself.
  engine::Texture2D* shot = Tools::ScreenShot(cam);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->width(), 64);
  EXPECT_EQ(shot->height(), 32);
  // The scene holds only a camera that clears to pure red, so an arbitrary pixel is enough to show
  // that it rendered.
  const engine::Color32 c(shot->GetPixel(10, 10));
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
  EXPECT_EQ(cam->targetTexture(), nullptr) << "the camera's own target is back";
  EXPECT_THROW(Tools::ScreenShot(nullptr), std::invalid_argument);
}

TEST_F(ToolsCapture, SelectPicScalesThePickedPictureAndGivesNothingWhenCancelled) {
  auto* source = engine::New<engine::Texture2D>(400, 200);
  const std::vector<uint8_t> png = source->EncodeToPNG();
  const std::string path = persistent() + "/picked.png";
  engine::fs::WriteBytes(path, png.data(), png.size());

  std::vector<engine::Texture2D*> got;
  auto collect = [&got](engine::Texture2D* t) { got.push_back(t); };
  // No picked image has been set yet, which counts as a cancel: the callback still runs once, with
  // null.
  Tools::SelectPic(collect, 100);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], nullptr) << "cancelled";

  Services::desktopDevice()->SetPickedImage(path);
  got.clear();
  Tools::SelectPic(collect, 100);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_NE(got[0], nullptr);
  // The width comes down from 400 to the limit of 100, a quarter, so the height goes from 200 to
  // 50 and the shape is kept.
  EXPECT_EQ(got[0]->width(), 100);
  EXPECT_EQ(got[0]->height(), 50);
  EXPECT_TRUE(log().Contains("Image path: " + path));
}

// Refuses each permission query and records the requests, so a test can compare exactly what was
// asked for.
class NoGallery : public engine::platformsvc::Permissions {
 public:
  std::vector<std::string> asked;
  void RequestUserPermission(std::string_view p) override { asked.emplace_back(p); }
  bool HasUserAuthorizedPermission(std::string_view) override { return false; }
};

TEST_F(ToolsCapture, WithoutTheGalleryPermissionItAsksAndAnswersNothingFirst) {
  auto permissions = std::make_shared<NoGallery>();
  Services::SetPermissions(permissions);
  // The permission expected below is an Android one, so the desktop device poses as Android before
  // the pick.
  Services::desktopDevice()->SetPlatform(engine::platformsvc::RuntimePlatform::Android);
  auto* source = engine::New<engine::Texture2D>(20, 10);
  const std::vector<uint8_t> png = source->EncodeToPNG();
  const std::string path = persistent() + "/small.png";
  engine::fs::WriteBytes(path, png.data(), png.size());
  Services::desktopDevice()->SetPickedImage(path);
  std::vector<engine::Texture2D*> got;
  // The refusal does not end the pick: the callback runs twice within this one call, first with
  // null, then with the picture.
  Tools::SelectPic([&got](engine::Texture2D* t) { got.push_back(t); }, 100);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], nullptr) << "at once, without the permission";
  ASSERT_NE(got[1], nullptr) << "then the picked picture, unscaled when small enough";
  // 20 is already below the limit of 100, and the picture is not enlarged to reach it.
  EXPECT_EQ(got[1]->width(), 20);
  EXPECT_EQ(permissions->asked, (std::vector<std::string>{"android.permission.READ_EXTERNAL_STORAGE"}));
}

}  // namespace
}  // namespace vantaro
