// Runs tests/lua/orbit_*.lua through the real bindings (engine types, Tools and this module) in
// Shanghai time, with the device clock, the frames and the pointer in the script's hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LuaChecks.h"
#include "engine/render/RenderComponents.h"
#include "engine/time/DateTime.h"
#include "engine/ui/UiComponents.h"
#include "engine/register_lua.h"
#include "orbit/OrbitViewComponents.h"
#include "orbit/register_lua.h"
#include "script/Lua.h"
#include "tests/engine/time/ScopedTimeZone.h"
#include "tests/support/Harness.h"
#include "tools/Tools.h"
#include "tools/register_lua.h"

namespace {

namespace fs = std::filesystem;
using engine::DateTime;
using engine::DateTimeKind;


// tests/lua/orbit_*.lua are shared by two runners: scripts that name OrbitTestHost run in the
// plain orbit runner (UTC, library choice), the others in the view runner (TestHost, pointer).
bool ScriptUsesOrbitTestHost(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str().find("OrbitTestHost") != std::string::npos;
}

std::vector<std::string> OrbitScripts() {
  return testsupport::SharedLuaScripts("orbit_", [](const std::filesystem::path& p) { return !ScriptUsesOrbitTestHost(p); });
}

constexpr const char* kViewPrelude = testsupport::kLuaChecks;

struct TestHost {};

class OrbitViewScript : public ::testing::TestWithParam<std::string> {
 protected:
  OrbitViewScript() {
    vantaro::Tools::timeDiff = 0;
    engine::RegisterRenderComponents();
    engine::RegisterUiComponents();
    vantaro::RegisterOrbitViewComponents();
    vantaro::InstallOrbit();
    engine::RegisterEngineLua(state);
    vantaro::RegisterToolsLua(state);
    vantaro::RegisterOrbitLua(state);
    auto& h = harness;
    script::Class<TestHost>(state, "TestHost")
        .StaticMethod("Step", [&h](std::optional<double> seconds) { h.Step(seconds.value_or(1.0 / 60.0)); })
        .StaticMethod("LogContains", [&h](const std::string& fragment) { return h.log().Contains(fragment); })
        .StaticMethod("Press", [&h](float x, float y, std::optional<int> id) { h.pointer().Press({x, y}, id.value_or(0)); })
        .StaticMethod("MoveTo", [&h](float x, float y, std::optional<int> id) { h.pointer().MoveTo({x, y}, id.value_or(0)); })
        .StaticMethod("Release", [&h](std::optional<int> id) { h.pointer().Release(id.value_or(0)); })
        // The device clock, as local time of the test's zone; it stands still until set again.
        .StaticMethod("SetLocalNow", [](const DateTime& local) {
          const DateTime utc = DateTime::SpecifyKind(local, DateTimeKind::Local).ToUniversalTime();
          DateTime::SetUtcNowSource([utc] { return utc; });
        });
    state.DoString(kViewPrelude, "=prelude");
  }
  ~OrbitViewScript() override {
    DateTime::SetUtcNowSource({});
    vantaro::Tools::timeDiff = 0;
  }

  ScopedTimeZone zone{"Asia/Shanghai"};
  testsupport::Harness harness;
  script::State state;
};

TEST_P(OrbitViewScript, RunsWithoutErrors) {
  const auto error = testsupport::RunLuaFile(state, testsupport::SharedLuaFolder() / GetParam(), "@" + GetParam());
  EXPECT_FALSE(error.has_value()) << *error;
}

INSTANTIATE_TEST_SUITE_P(Files, OrbitViewScript, ::testing::ValuesIn(OrbitScripts()),
                         testsupport::LuaScriptTestName);

}  // namespace
