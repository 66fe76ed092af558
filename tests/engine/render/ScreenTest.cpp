// The screen's size lives in Screen; the screen buffer follows it.
#include "engine/render/Screen.h"

#include <gtest/gtest.h>

#include "engine/asset/Graphics.h"
#include "engine/asset/RenderTexture.h"
#include "tests/support/Harness.h"

namespace {

// Sets a resolution, checks that the screen buffer takes it over, and then tries sizes that must
// be logged as errors and change nothing.
TEST(Screen, TheScreenBufferFollowsTheResolutionAndBadSizesAreRefused) {
  testsupport::Harness h;
  engine::Screen::SetResolution(640, 360);
  EXPECT_EQ(engine::Screen::width(), 640);
  EXPECT_EQ(engine::Screen::height(), 360);
  EXPECT_EQ(engine::Graphics::screenBuffer()->width(), 640);
  EXPECT_EQ(engine::Graphics::screenBuffer()->height(), 360);
  EXPECT_EQ(engine::Screen::safeArea().width, 640.0f);

  // Zero, negative and too large; one bad side is enough, as the other is a plain 10.
  for (auto [w, h2] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{20000, 10}}) {
    engine::Screen::SetResolution(w, h2);
    EXPECT_EQ(engine::Screen::width(), 640) << w << "x" << h2;
  }
  EXPECT_TRUE(h.log().Contains(engine::LogLevel::Error, "invalid size"));
  // The resolution is static and would otherwise carry over into other tests.
  engine::Screen::SetResolution(1920, 1080);
  EXPECT_EQ(engine::Graphics::screenBuffer()->width(), 1920);
}

}  // namespace
