#pragma once
// Runs a tests/lua script through the engine bindings and the imaging module on a harness, with a
// small prelude of checks. Hosts add their own helpers to the state before running.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/register_lua.h"
#include "imaging/register_lua.h"
#include "tests/support/LuaChecks.h"
#include "script/Bindings.h"
#include "script/Lua.h"
#include "script/State.h"

namespace imagingtest {

inline constexpr const char* kPrelude = testsupport::kLuaChecks;

inline void OpenImaging(script::State& state) {
  vantaro::InstallImaging();
  engine::RegisterEngineLua(state);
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
