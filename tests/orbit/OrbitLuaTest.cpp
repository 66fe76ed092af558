// Runs tests/orbit/lua/*.lua with the engine types and this module's script members bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbit/SatOrbitLibrary.h"
#include "orbit/register_lua.h"
#include "script/Bindings.h"
#include "script/Registrar.h"
#include "script/State.h"
#include "tests/support/Harness.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder() { return fs::path(VANTARO_SOURCE_DIR) / "tests" / "orbit" / "lua"; }

std::vector<std::string> Scripts() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(Folder()))
    if (entry.path().extension() == ".lua") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

constexpr const char* kPrelude = R"(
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

struct OrbitTestHost {};

class OrbitScript : public ::testing::TestWithParam<std::string> {};

TEST_P(OrbitScript, RunsWithoutErrors) {
  testsupport::Harness harness;
  vantaro::SatOrbitLibrary::SetLibraryName(SATORBIT_LIBRARY);
  script::State state;
  script::Bindings::RegisterEngine(state);
  vantaro::RegisterOrbitLua(state);
  script::Class<OrbitTestHost>(state, "OrbitTestHost").StaticMethod("UseLibrary", [](const std::string& name) {
    vantaro::SatOrbitLibrary::SetLibraryName(name.empty() ? std::string(SATORBIT_LIBRARY) : name);
  });
  state.DoString(kPrelude, "=prelude");
  std::ifstream in(Folder() / GetParam(), std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream source;
  source << in.rdbuf();
  const auto error = state.TryDoString(source.str(), "@" + GetParam());
  EXPECT_FALSE(error.has_value()) << *error;
  vantaro::SatOrbitLibrary::SetLibraryName(vantaro::SatOrbitLibrary::kDefaultName);
}

INSTANTIATE_TEST_SUITE_P(Files, OrbitScript, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = fs::path(info.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
