// Runs tests/orbit/lua/*.lua (and tests/lua/orbit_*.lua that use OrbitTestHost) with the engine types and this module's
// script members bound, in UTC, with the device clock set by OrbitTestHost.SetUtcNow.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LuaChecks.h"
#include "engine/time/DateTime.h"
#include "engine/register_lua.h"
#include "orbit/SatOrbitLibrary.h"
#include "orbit/register_lua.h"
#include "tools/register_lua.h"
#include "script/Bindings.h"
#include "script/Registrar.h"
#include "script/State.h"
#include "tests/engine/time/ScopedTimeZone.h"
#include "tests/support/Harness.h"
#include "tools/Tools.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder() { return fs::path(VANTARO_SOURCE_DIR) / "tests" / "orbit" / "lua"; }
fs::path SharedFolder() { return fs::path(VANTARO_SOURCE_DIR) / "tests" / "lua"; }

// tests/lua/orbit_*.lua are shared by two runners: scripts that name OrbitTestHost run in the
// plain orbit runner (UTC, library choice), the others in the view runner (TestHost, pointer).
bool UsesOrbitTestHost(const fs::path& file) {
  // A file that cannot be opened yields empty text and so counts as not naming the host, which
  // leaves it to the view runner.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str().find("OrbitTestHost") != std::string::npos;
}

// Paths relative to the tests folder.
std::vector<std::string> Scripts() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(Folder()))
    if (entry.path().extension() == ".lua") files.push_back("orbit/lua/" + entry.path().filename().string());
  for (const auto& entry : fs::directory_iterator(SharedFolder())) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 can match only at the very start, so this is a prefix test:
    // "orbit_a.lua" passes and "my_orbit_a.lua" does not.
    if (name.rfind("orbit_", 0) == 0 && entry.path().extension() == ".lua" && UsesOrbitTestHost(entry.path()))
      files.push_back("lua/" + name);
  }
  // Directory iteration has no fixed order; sorting keeps the test order the same on every
  // machine.
  std::sort(files.begin(), files.end());
  return files;
}

constexpr const char* kPrelude = testsupport::kLuaChecks;

// An empty tag type: scripts use only its static methods, so it needs no state of its own.
struct OrbitTestHost {};

class OrbitScript : public ::testing::TestWithParam<std::string> {};

TEST_P(OrbitScript, RunsWithoutErrors) {
  ScopedTimeZone zone{"UTC"};
  testsupport::Harness harness;
  vantaro::Tools::timeDiff = 0;
  vantaro::SatOrbitLibrary::SetLibraryName(SATORBIT_LIBRARY);
  // Declared after the harness, so it is destroyed first: the host functions bound below hold a
  // reference to the harness.
  script::State state;
  vantaro::InstallOrbit();
  engine::RegisterEngineLua(state);
  vantaro::RegisterToolsLua(state);
  vantaro::RegisterOrbitLua(state);
  script::Class<OrbitTestHost>(state, "OrbitTestHost")
      .StaticMethod("UseLibrary",
                    [](const std::string& name) {
                      // An empty name goes back to the test library, so a script can undo its own
                      // choice without knowing the path.
                      vantaro::SatOrbitLibrary::SetLibraryName(name.empty() ? std::string(SATORBIT_LIBRARY) : name);
                    })
      .StaticMethod("SetUtcNow",
                    [](const engine::DateTime& utc) {
                      // The script's date is marked as UTC whatever kind it came with. The source
                      // keeps its own copy, so the clock stands still until the next call.
                      const auto now = engine::DateTime::SpecifyKind(utc, engine::DateTimeKind::Utc);
                      engine::DateTime::SetUtcNowSource([now] { return now; });
                    })
      .StaticMethod("Step", [&harness](std::optional<double> seconds) { harness.Step(seconds.value_or(1.0 / 60.0)); })
      .StaticMethod("LogContains", [&harness](const std::string& fragment) { return harness.log().Contains(fragment); });
  state.DoString(kPrelude, "=prelude");
  const auto error = testsupport::RunLuaFile(state, fs::path(VANTARO_SOURCE_DIR) / "tests" / GetParam(), "@" + GetParam());
  // The streamed part runs only when the expectation fails, so the empty optional of a successful
  // run is not dereferenced.
  EXPECT_FALSE(error.has_value()) << *error;
  // The library name and the clock source are static and outlive this test, so both are put back
  // for whichever test runs next.
  vantaro::SatOrbitLibrary::SetLibraryName(vantaro::SatOrbitLibrary::kDefaultName);
  engine::DateTime::SetUtcNowSource({});
}

// The folders are read when the tests are registered, before any test body runs, so a new script
// becomes a test of its own without a change here.
INSTANTIATE_TEST_SUITE_P(Files, OrbitScript, ::testing::ValuesIn(Scripts()),
                         testsupport::LuaScriptTestName);

}  // namespace
