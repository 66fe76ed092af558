// A machine where no GL context can be made: the first draw logs one error naming what is
// missing, draws do nothing, nothing crashes. Runs as its own CTest entry with EGL pointed at no
// driver (VANTARO_EXPECT_NO_GL=1); skipped elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/asset/Graphics.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Texture2D.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/gpu/GlContext.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

class NoContextTest : public ::testing::Test, protected testsupport::Harness {};

TEST_F(NoContextTest, DrawsLogOneClearErrorAndLeaveTargetsAlone) {
  if (std::getenv("VANTARO_EXPECT_NO_GL") == nullptr) GTEST_SKIP() << "runs with EGL pointed at no driver";
  auto* target = New<RenderTexture>(2, 2);
  target->Clear(Color(0, 1, 0, 1));
  auto* source = New<Texture2D>(2, 2);
  Graphics::Blit(source, target);
  Graphics::Blit(source, target);
  GameObject::Create("camera")->AddComponent<Camera>();
  FrameRenderer::Install(engine());
  RunFrames(2);
  EXPECT_FALSE(gpu::GlContext::Ensure());
  EXPECT_NE(gpu::GlContext::failure().find("libegl-mesa0"), std::string::npos) << gpu::GlContext::failure();
  EXPECT_EQ(log().Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "no OpenGL ES 3 context could be made"));
  EXPECT_EQ(Color32(target->GetPixel(1, 1)), Color32(0, 255, 0, 255));
}

}  // namespace
