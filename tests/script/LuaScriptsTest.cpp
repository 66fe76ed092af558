// Runs the engine's scripts of tests/lua/ through the real bindings (engine types bound, an engine
// on a manual clock). A script passes when it runs to its end without an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/register_lua.h"
#include "tests/support/LuaChecks.h"
#include "script/Lua.h"
#include "tests/support/Harness.h"

namespace {

namespace fs = std::filesystem;

fs::path LuaFolder() { return fs::path(VANTARO_SOURCE_DIR) / "tests" / "lua"; }

// Scripts of the app's modules run in their modules' runners, with those bindings (a script there
// fails when a binding it uses is lost); those run by `vantaro exec` need the whole program.
bool RunElsewhere(const std::string& name) {
  for (const char* prefix : {"core_", "exec_", "imaging_", "orbit_", "picture_", "platform_", "puzzle_", "tools_",
                             "widgets_"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

std::vector<std::string> LuaFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(LuaFolder(), error)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".lua" && !RunElsewhere(name)) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Helpers every test script can use.
constexpr const char* kPrelude = testsupport::kLuaChecks;

// The host side of the scripts: frames on the manual clock.
struct TestHost {};

class LuaScript : public ::testing::TestWithParam<std::string> {};

TEST_P(LuaScript, RunsWithoutErrors) {
  testsupport::Harness harness;
  script::State state;
  engine::InstallEngine();
  engine::RegisterEngineLua(state);
  script::Class<TestHost>(state, "TestHost")
      .StaticMethod("Step", [&harness](std::optional<double> seconds) { harness.Step(seconds.value_or(1.0 / 60.0)); })
      .StaticMethod("LogContains", [&harness](const std::string& fragment) { return harness.log().Contains(fragment); })
      // The scripted pointer: a finger (id 0 unless given) fed to Input, latched by the next Step.
      .StaticMethod("Press", [&harness](float x, float y, std::optional<int> id) { harness.pointer().Press({x, y}, id.value_or(0)); })
      .StaticMethod("MoveTo", [&harness](float x, float y, std::optional<int> id) { harness.pointer().MoveTo({x, y}, id.value_or(0)); })
      .StaticMethod("Release", [&harness](std::optional<int> id) { harness.pointer().Release(id.value_or(0)); })
      .StaticMethod("Cancel", [&harness](std::optional<int> id) { harness.pointer().Cancel(id.value_or(0)); })
      .StaticMethod("Scroll", [&harness](float x, float y) { harness.pointer().Scroll({x, y}); });
  state.DoString(kPrelude, "=prelude");

  const auto error = testsupport::RunLuaFile(state, LuaFolder() / GetParam(), "@" + GetParam());
  EXPECT_FALSE(error.has_value()) << *error;
}

INSTANTIATE_TEST_SUITE_P(Files, LuaScript, ::testing::ValuesIn(LuaFiles()),
                         testsupport::LuaScriptTestName);

}  // namespace
