// Runs every script in tests/lua/ through the real bindings (engine types bound, an engine on a
// manual clock). A script passes when it runs to its end without an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LuaChecks.h"
#include "script/Lua.h"
#include "tests/support/Harness.h"

namespace {

namespace fs = std::filesystem;

fs::path LuaFolder() { return fs::path(VANTARO_SOURCE_DIR) / "tests" / "lua"; }

std::vector<std::string> LuaFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(LuaFolder(), error))
    if (entry.path().extension() == ".lua") files.push_back(entry.path().filename().string());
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
  script::Bindings::RegisterEngine(state);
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
