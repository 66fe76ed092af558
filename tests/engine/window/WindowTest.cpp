// The window under a virtual X server: a click sent through the X server reaches a button of the
// scene through engine/input and the event system, and the frame shows its effect.
#include <gtest/gtest.h>

#include <memory>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "engine/asset/Graphics.h"
#include "engine/asset/RenderTexture.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/Window.h"
#include "tests/engine/window/XClick.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Xvfb on a display number it picks itself, stopped with the test.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its number and the newline apart, and ends when the second write finds the
    // pipe closed: read up to the newline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string line;
    while (pid_ > 0 && line.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fds[0], POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
      if (ready < 0 && errno == EINTR) continue;
      char buffer[16];
      const ssize_t got = ready == 1 ? read(fds[0], buffer, sizeof buffer) : -1;
      if (got <= 0) break;
      line.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (line.find('\n') != std::string::npos) display_ = ":" + line.substr(0, line.find('\n'));
    // Only a display that takes a connection counts.
    while (!display_.empty() && !CanOpenX11(display_)) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        display_.clear();
      } else if (std::chrono::steady_clock::now() > deadline) {
        display_.clear();  // the destructor stops it
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class WindowTest : public ::testing::Test, protected testsupport::Harness {};

TEST_F(WindowTest, AClickThroughTheXServerRunsTheButtonsOnClick) {
  // An unreachable display first: the failed open must leave the next one free to succeed.
  std::string error;
  setenv("DISPLAY", ":65000", 1);
  ASSERT_FALSE(engine::Window::Open(320, 180, "window test", error));
  EXPECT_NE(error.find("no display to open a window on"), std::string::npos) << error;

  // A display number another server takes at the same moment ends that Xvfb: start again then.
  std::unique_ptr<VirtualDisplay> display;
  error = "Xvfb did not start (scripts/setup.sh installs xvfb)";
  bool opened = false;
  for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
    display = std::make_unique<VirtualDisplay>();
    if (display->name().empty()) continue;
    setenv("DISPLAY", display->name().c_str(), 1);
    opened = engine::Window::Open(320, 180, "window test", error);
  }
  ASSERT_TRUE(opened) << error;
  VirtualDisplay& xvfb = *display;
  ASSERT_NE(engine::Window::x11Window(), 0u);
  FrameRenderer::Install(engine());
  engine::Window::Attach(engine());

  auto* eye = GameObject::Create("camera");
  auto* camera = eye->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  eye->transform()->SetPosition(Vector3(0, 0, -10));
  auto* canvasGo = GameObject::Create("Canvas");
  auto* canvas = canvasGo->AddComponent<Canvas>();
  canvasGo->AddComponent<CanvasScaler>();
  canvas->worldCamera = camera;
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  auto* rt = GameObject::Create("button")->AddComponent<RectTransform>();
  rt->SetParent(canvas->transform(), false);
  rt->SetSizeDelta(Vector2(600, 300));
  auto* image = rt->gameObject()->AddComponent<Image>();
  image->color = Color(1, 0, 0, 1);
  auto* button = rt->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] {
    ++clicks;
    image->color = Color(0, 1, 0, 1);
  });
  RunFrames(2);
  EXPECT_EQ(Color32(Graphics::screenBuffer()->GetPixel(160, 90)), Color32(255, 0, 0, 255));

  ASSERT_TRUE(SendClickX11(xvfb.name(), engine::Window::x11Window(), 160, 90));
  // The X server delivers on its own time: frames until the click arrives, bounded by real time
  // (generous for a loaded machine) rather than by a count of frames.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (clicks == 0 && std::chrono::steady_clock::now() < deadline) {
    RunFrames(1);
    if (clicks == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(clicks, 1);
  RunFrames(1);
  EXPECT_EQ(Color32(Graphics::screenBuffer()->GetPixel(160, 90)), Color32(0, 255, 0, 255));

  // With the mouse as a finger, a left-button drag is one touch from press to release, and the
  // touch still moves the simulated mouse. It starts and ends beside the button: no click.
  engine::Window::SetMouseAsTouch(true);
  const unsigned long window = engine::Window::x11Window();
  bool mouseHeld = false;
  // Frames until touch 0 is in `phase`, bounded by real time like the click above.
  auto waitForPhase = [&](TouchPhase phase) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      RunFrames(1);
      mouseHeld = mouseHeld || Input::GetMouseButton(0);
      if (Input::touchCount() == 1 && Input::GetTouch(0).phase == phase) return Input::GetTouch(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "touch 0 never reached phase " << static_cast<int>(phase);
    return Touch{};
  };
  ASSERT_TRUE(SendMotionX11(xvfb.name(), window, 20, 20, false));
  ASSERT_TRUE(SendButtonX11(xvfb.name(), window, 20, 20, true));
  EXPECT_EQ(waitForPhase(TouchPhase::Began).fingerId, 0);
  ASSERT_TRUE(SendMotionX11(xvfb.name(), window, 300, 160, true));
  const Touch moved = waitForPhase(TouchPhase::Moved);
  EXPECT_NEAR(moved.position.x, 300, 0.5f);
  EXPECT_NEAR(moved.position.y, 180 - 1 - 160, 0.5f);
  ASSERT_TRUE(SendButtonX11(xvfb.name(), window, 300, 160, false));
  waitForPhase(TouchPhase::Ended);
  EXPECT_TRUE(mouseHeld) << "the finger presses the simulated mouse button";
  EXPECT_EQ(clicks, 1);
  engine::Window::SetMouseAsTouch(false);
  // The window stays until the process ends: closing it unloads the GL driver, whose leftovers
  // the leak checker could then no longer attribute.
  Screen::SetResolution(1920, 1080);
}

}  // namespace
