// Runs tests/core/lua/*.lua with the engine types and the core module's script members bound, on a
// harness (manual clock, temporary packaged and persistent folders).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LuaChecks.h"
#include "core/GameLaunch.h"
#include "core/register_lua.h"
#include "engine/asset/Packer.h"
#include "engine/io/Files.h"
#include "engine/register_lua.h"
#include "script/Bindings.h"
#include "script/Lua.h"
#include "tests/support/Harness.h"

namespace {

namespace fs = std::filesystem;

// The source folder is fixed at build time, so the scripts are found from any working directory.
fs::path Folder() { return fs::path(VANTARO_SOURCE_DIR) / "tests" / "core" / "lua"; }

// Each .lua file in the folder becomes a test of its own without a change here. The directory
// iterator promises no order, so the names are sorted to keep the list the same on every machine.
std::vector<std::string> Scripts() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(Folder()))
    if (entry.path().extension() == ".lua") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

constexpr const char* kPrelude = testsupport::kLuaChecks;

// An empty type for script::Class to bind; the members are all static, so no object of it is
// needed.
struct CoreTestHost {};

class CoreScript : public ::testing::TestWithParam<std::string> {};

TEST_P(CoreScript, RunsWithoutErrors) {
  // Declared before the state so that it is destroyed after it: the bound functions hold a
  // reference to this harness.
  testsupport::Harness harness;
  vantaro::GameLaunch::Instance()->assetsFromStreaming = true;
  script::State state;
  vantaro::InstallCore();
  script::Bindings::RegisterAll(state);
  // Step without an argument advances one frame of 1/60 second.
  script::Class<CoreTestHost>(state, "TestHost")
      .StaticMethod("Step", [&harness](std::optional<double> seconds) { harness.Step(seconds.value_or(1.0 / 60.0)); })
      .StaticMethod("LogContains", [&harness](const std::string& fragment) { return harness.log().Contains(fragment); })
      .StaticProperty("packaged", [&harness] { return harness.packaged(); })
      .StaticProperty("persistent", [&harness] { return harness.persistent(); })
      // Packs the bundle sources below `src` into `out` (an error text, "" when it worked).
      .StaticMethod("Pack", [](const std::string& src, const std::string& out) {
        engine::PackReport report = engine::PackBundles(src, out);
        return report.ok ? std::string() : report.error;
      })
      .StaticMethod("WriteFile", [](const std::string& path, const std::string& text) {
        // The parent folders come first, so a script can write into a folder that does not exist
        // yet.
        engine::fs::CreateDirectories(engine::fs::Parent(path));
        engine::fs::WriteText(path, text);
      });
  // The prelude has to run before the script that uses its checks. In a Lua chunk name "=" shows
  // the text as it is and "@" marks a file name, so errors point to the script and its line.
  state.DoString(kPrelude, "=prelude");
  const auto error = testsupport::RunLuaFile(state, Folder() / GetParam(), "@" + GetParam());
  // The message is built only when the check fails, so an empty optional is not dereferenced.
  EXPECT_FALSE(error.has_value()) << *error;
}

INSTANTIATE_TEST_SUITE_P(Files, CoreScript, ::testing::ValuesIn(Scripts()),
                         testsupport::LuaScriptTestName);

}  // namespace
