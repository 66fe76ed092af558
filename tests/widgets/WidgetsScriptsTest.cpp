// Runs tests/lua/widgets_*.lua through the real bindings (engine, core and widgets) on the manual
// clock, with the scripted pointer and the screen's safe area in the scripts' hands (TestHost).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LuaChecks.h"
#include "core/register_lua.h"
#include "engine/render/Screen.h"
#include "script/Bindings.h"
#include "script/Lua.h"
#include "script/State.h"
#include "tests/support/Harness.h"
#include "engine/ui/Text.h"
#include "engine/register_lua.h"
#include "widgets/InputItemController.h"
#include "widgets/CircleLayoutGroup.h"
#include "widgets/register_lua.h"

namespace {

namespace fs = std::filesystem;


// Collects the scripts by their prefix, so a new widgets_ file becomes a test without a change
// here.
std::vector<std::string> WidgetScripts() { return testsupport::SharedLuaScripts("widgets_"); }

// Helpers that exist as globals in each script's state. The level 2 passed to error makes a failed
// check report the line that called it, not a line of the prelude.
constexpr const char* kPrelude = R"(
function check(condition, message)
  if not condition then error(message or 'check failed', 2) end
end
function near(a, b, eps) return math.abs(a - b) <= (eps or 1e-3) end
function vnear(a, b, eps) return (a - b).magnitude <= (eps or 1e-3) end
-- A 1920x1080 canvas with a scaler and an event system, and rect(name, w, h [, parent [, image]]):
-- a RectTransform of that size under parent (the canvas by default), with an Image if asked.
function ui_canvas()
  Screen.SetResolution(1920, 1080)
  local canvasGo = GameObject('Canvas')
  local canvas = canvasGo:AddComponent('Canvas')
  canvasGo:AddComponent('CanvasScaler')
  GameObject('EventSystem'):AddComponent('EventSystem')
  local function rect(name, w, h, parent, image)
    local go = GameObject(name)
    local r = go:AddComponent('RectTransform')
    r:SetParent(parent or canvas.rectTransform, false)
    r.sizeDelta = Vector2(w, h)
    if image then go:AddComponent('Image') end
    return r
  end
  return canvas, rect
end
)";

// An empty type that only gives the static functions below a name in Lua; scripts need no instance
// of it.
struct TestHost {};

// The parameter is the script's file name within the shared Lua folder.
class WidgetScript : public ::testing::TestWithParam<std::string> {};

TEST_P(WidgetScript, RunsWithoutErrors) {
  // Declared before the Lua state and so destroyed after it: the functions bound below hold
  // references to this harness, which must outlive the state.
  testsupport::Harness harness;
  vantaro::InstallCore();
  vantaro::InstallWidgets();
  script::State state;
  script::Bindings::RegisterAll(state);
  // The test's own controls, added beside the real bindings. Step without an argument advances the
  // clock by 1/60 of a second.
  script::Class<TestHost>(state, "TestHost")
      .StaticMethod("Step", [&harness](std::optional<double> seconds) { harness.Step(seconds.value_or(1.0 / 60.0)); })
      .StaticMethod("RunFrames", [&harness](int frames) { harness.RunFrames(frames); })
      .StaticMethod("Press", [&harness](float x, float y) { harness.pointer().Press({x, y}); })
      .StaticMethod("MoveTo", [&harness](float x, float y) { harness.pointer().MoveTo({x, y}); })
      .StaticMethod("Release", [&harness] { harness.pointer().Release(); })
      // What a scene configures on a digit box (not script-visible).
      .StaticMethod("ConfigureBox",
                    [](vantaro::InputItemController* box, engine::GameObject* cursor, engine::Text* text) {
                      box->cursor = cursor;
                      box->tex_num = text;
                    })
      // What a scene configures on a circle layout (not script-visible).
      .StaticMethod("ConfigureCircle",
                    [](vantaro::CircleLayoutGroup* group, float radius, float initAngle, bool clockwise) {
                      group->radius = radius;
                      group->initAngle = initAngle;
                      group->isClockwise = clockwise;
                    })
      .StaticMethod("SetSafeArea", [](const engine::Rect& area) { engine::Screen::SetSafeArea(area); })
      .StaticMethod("LogContains", [&harness](const std::string& fragment) { return harness.log().Contains(fragment); });
  // Must run before the script and in the same state, since the script uses these globals. The "="
  // makes Lua show the chunk name as it stands in messages, while the "@" used for the script
  // marks a file name.
  state.DoString(kPrelude, "=prelude");

  // An error comes back as a value, so the reset on the next line also runs after a failed script.
  // The safe area belongs to the engine's Screen and not to this state, and would otherwise carry
  // over into the next test.
  const auto error = testsupport::RunLuaFile(state, testsupport::SharedLuaFolder() / GetParam(), "@" + GetParam());
  engine::Screen::ResetSafeArea();
  // The message is read only when the expectation fails, which is just when there is an error to
  // read.
  EXPECT_FALSE(error.has_value()) << *error;
}

// Makes one test for each script, named by LuaScriptTestName, so a single script can be picked out
// and run alone.
INSTANTIATE_TEST_SUITE_P(Files, WidgetScript, ::testing::ValuesIn(WidgetScripts()),
                         testsupport::LuaScriptTestName);

}  // namespace
