#pragma once
// What the runners of tests/**/*.lua share: the helpers the scripts use (check(condition
// [, message]), near(a, b [, eps]) and expect_error(fragment, f, ...), which fails unless calling
// f raises an error containing fragment), running one script file, and test names from files.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>
#include <algorithm>

#include "script/State.h"

namespace testsupport {

inline constexpr const char* kLuaChecks = R"(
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

// Runs the script file `path` as the chunk `chunkName`; its error text, or nothing.
inline std::optional<std::string> RunLuaFile(script::State& state, const std::filesystem::path& path,
                                             const std::string& chunkName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path.string();
  std::stringstream source;
  source << in.rdbuf();
  return state.TryDoString(source.str(), chunkName);
}

// tests/lua of the source tree, where the scripts shared by the modules' runners live.
inline std::filesystem::path SharedLuaFolder() { return std::filesystem::path(VANTARO_SOURCE_DIR) / "tests" / "lua"; }

// The names of the scripts of tests/lua that begin with `prefix`, sorted; `keep`, when given, may
// leave some out (it sees the script's path).
inline std::vector<std::string> SharedLuaScripts(std::string_view prefix,
                                                 bool (*keep)(const std::filesystem::path&) = nullptr) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(SharedLuaFolder(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".lua" && (!keep || keep(entry.path())))
      files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A test name from a script file's name: its stem with everything but letters and digits as "_".
inline std::string LuaScriptTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace testsupport
