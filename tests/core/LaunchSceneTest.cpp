// The launch scene of docs/scene-format.md loads as written: camera, canvas and the launch
// component's camera, canvas and rectangle fields.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/CoreComponents.h"
#include "core/GameLaunch.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

// The scene example (the ```json scene block) of the scene format guide.
std::string DocumentedScene() {
  // The path starts from the source folder given by the build, so the test does not depend on the
  // directory it is started in.
  std::ifstream in(std::string(VANTARO_SOURCE_DIR) + "/docs/scene-format.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  const std::string fence = "```json scene\n";
  const size_t start = doc.find(fence);
  // An unreadable guide gives an empty text and ends here too. The caller checks for an empty
  // scene, so both cases fail there with a clear reason.
  if (start == std::string::npos) return {};
  const size_t body = start + fence.size();
  // The length is the closing fence's position minus the start. Without a closing fence find
  // returns npos, and substr then simply takes the rest of the text.
  return doc.substr(body, doc.find("```", body) - body);
}

TEST(LaunchScene, TheDocumentedLaunchSceneLoadsWithItsCameraAndCanvas) {
  testsupport::Harness h;
  // The component types must be registered before the scene is loaded, since the scene names them
  // in its text.
  RegisterCoreComponents();
  engine::RegisterRenderComponents();
  engine::RegisterUiComponents();
  // Set before loading, because the size checks at the end expect the canvas to have taken this
  // resolution.
  engine::Screen::SetResolution(1920, 1080);
  const std::string scene = DocumentedScene();
  ASSERT_FALSE(scene.empty());
  engine::SceneManager::AddSceneSource("launchdoc", "Scenes/launchdoc.scene.json", scene);
  engine::SceneManager::LoadScene("launchdoc");
  h.Step();
  // A scene can load with parts missing and only log it, so an error line fails the test by
  // itself.
  for (const auto& line : h.log().Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;

  GameLaunch* launch = engine::Object::FindObjectOfType<GameLaunch>();
  ASSERT_NE(launch, nullptr);
  engine::Camera* camera = launch->uiCam.get();
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->orthographic);
  EXPECT_EQ(camera->gameObject()->name(), "UI Camera");
  engine::Canvas* canvas = launch->uiCanvas.get();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->worldCamera.get(), camera);
  EXPECT_EQ(canvas->renderMode, engine::RenderMode::ScreenSpaceCamera);
  ASSERT_NE(launch->uiRoot.get(), nullptr);
  ASSERT_NE(launch->uiNormal.get(), nullptr);
  ASSERT_NE(launch->uiTips.get(), nullptr);
  EXPECT_EQ(launch->uiNormal->parent(), launch->uiRoot.get());
  // The stretched layer roots fill the canvas, which fills the camera's view.
  EXPECT_NEAR(launch->uiNormal->rect().width, 1920.0f, 1e-2f);
  EXPECT_NEAR(launch->uiNormal->rect().height, 1080.0f, 1e-2f);
  // The corners go through the camera, which tests canvas and camera together: corner 0 must land
  // on x = 0 and corner 2 on y = 1080. The small tolerance allows for rounding in the projection.
  const auto corners = launch->uiRoot->GetWorldCorners();
  const engine::Vector3 low = camera->WorldToScreenPoint(corners[0]);
  const engine::Vector3 high = camera->WorldToScreenPoint(corners[2]);
  EXPECT_NEAR(low.x, 0.0f, 0.05f);
  EXPECT_NEAR(high.y, 1080.0f, 0.05f);
}

}  // namespace
}  // namespace vantaro
