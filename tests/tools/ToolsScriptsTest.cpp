// Runs tests/lua/tools_*.lua through the real bindings (engine types and Tools) in Shanghai time,
// with a device clock the script sets itself, and checks that calendar errors reach the calling
// script.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LuaChecks.h"
#include "engine/time/DateTime.h"
#include "engine/register_lua.h"
#include "script/Lua.h"
#include "tests/engine/time/ScopedTimeZone.h"
#include "tests/support/Harness.h"
#include "tools/Tools.h"
#include "tools/register_lua.h"

namespace {

namespace fs = std::filesystem;
using engine::DateTime;
using engine::DateTimeKind;


std::vector<std::string> ToolsScripts() { return testsupport::SharedLuaScripts("tools_"); }

constexpr const char* kPrelude = testsupport::kLuaChecks;

// The scripts' handle on the device clock.
struct ToolsClock {};
// Frames for the scripts (destruction takes effect at the end of one).
struct TestHost {};

class ToolsScript : public ::testing::Test {
 protected:
  ToolsScript() {
    vantaro::Tools::timeDiff = 0;
    engine::InstallEngine();
    engine::RegisterEngineLua(state);
    vantaro::RegisterToolsLua(state);
    script::Class<ToolsClock>(state, "ToolsClock")
        .StaticMethod("SetUtcNow", [](const DateTime& utc) {
          DateTime::SetUtcNowSource([utc] { return DateTime::SpecifyKind(utc, DateTimeKind::Utc); });
        })
        .StaticMethod("SetLocalNow", [](const DateTime& local) {
          const DateTime utc = DateTime::SpecifyKind(local, DateTimeKind::Local).ToUniversalTime();
          DateTime::SetUtcNowSource([utc] { return utc; });
        })
        .StaticMethod("Reset", [] { DateTime::SetUtcNowSource({}); });
    auto& h = harness;
    script::Class<TestHost>(state, "TestHost").StaticMethod("Step", [&h] { h.Step(); });
    state.DoString(kPrelude, "=prelude");
  }
  ~ToolsScript() override {
    DateTime::SetUtcNowSource({});
    vantaro::Tools::timeDiff = 0;
  }

  ScopedTimeZone zone{"Asia/Shanghai"};
  testsupport::Harness harness;
  script::State state;
};

TEST_F(ToolsScript, ScriptsRunWithoutErrors) {
  const std::vector<std::string> files = ToolsScripts();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    const auto error = testsupport::RunLuaFile(state, testsupport::SharedLuaFolder() / file, "@" + file);
    EXPECT_FALSE(error.has_value()) << file << ": " << *error;
    vantaro::Tools::timeDiff = 0;
    DateTime::SetUtcNowSource({});
  }
}

// An uncaught calendar error ends the calling chunk with the error's text and its line.
TEST_F(ToolsScript, InvalidInputEndsTheCallingChunkWithItsMessage) {
  struct Case {
    const char* code;
    const char* message;
  };
  for (const Case& c : {
           Case{"local n = Tools.GetMonthDays(13)", "invalid month 13"},
           Case{"local d = Tools.GetDateTimeFromTicks('12x')", "not a decimal integer"},
           Case{"local d = Tools.GetDateTimeFromTicks('-5')", "outside 0 to"},
           Case{"local s = Tools.GetTimeSpFromYMDHMS(10000, 1, 1, 0, 0, 0)", "year 10000"},
           Case{"local w = Tools.GetWeek(2, 30)", "day 30"},
           Case{"local s = Tools.DateTimeFormat(0, \"'open\")", "unterminated"},
       }) {
    const auto error = state.TryDoString(std::string("\n") + c.code, "=caller");
    ASSERT_TRUE(error.has_value()) << c.code;
    EXPECT_NE(error->find(c.message), std::string::npos) << c.code << "\n" << *error;
    EXPECT_NE(error->find("caller:2:"), std::string::npos) << c.code << "\n" << *error;
  }
  // The environment goes on working after the errors.
  EXPECT_FALSE(state.TryDoString("assert(Tools.GetMonthDays(12) == 31)").has_value());
}

}  // namespace
