#pragma once
// Runs a tests/lua script through the engine bindings and the imaging module on a harness, with a
// small prelude of checks. Hosts add their own helpers to the state before running.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "imaging/register_lua.h"
#include "script/Bindings.h"
#include "script/Lua.h"
#include "script/State.h"

namespace imagingtest {

inline constexpr const char* kPrelude = R"(
function check(condition, message)
  if not condition then error(message or 'check failed', 2) end
end
function near(a, b, eps) return math.abs(a - b) <= (eps or 1e-4) end
function expect_error(fragment, f, ...)
  local ok, err = pcall(f, ...)
  if ok then error("expected an error containing '" .. fragment .. "'", 2) end
  if not string.find(tostring(err), fragment, 1, true) then
    error("error '" .. tostring(err) .. "' does not contain '" .. fragment .. "'", 2)
  end
end
)";

inline void OpenImaging(script::State& state) {
  script::Bindings::RegisterEngine(state);
  vantaro::RegisterImagingLua(state);
  state.DoString(kPrelude, "=prelude");
}

inline void RunFile(script::State& state, const std::string& file) {
  std::ifstream in(std::filesystem::path(VANTARO_SOURCE_DIR) / "tests" / "lua" / file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::stringstream source;
  source << in.rdbuf();
  const auto error = state.TryDoString(source.str(), "@" + file);
  EXPECT_FALSE(error.has_value()) << *error;
}

}  // namespace imagingtest
