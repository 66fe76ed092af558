// The program's table of modules (generated from the module manifest): the engine first and every
// module once; installing it makes every module's component types known by name before any script
// state exists (a launch scene loads before the scripts start), and binds every module's classes.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "generated/Modules.h"
#include "script/Bindings.h"
#include "script/State.h"
#include "tests/support/Harness.h"

TEST(Modules, TheTableInstallsEveryModuleBeforeAnyScriptRuns) {
  testsupport::Harness h;
  ASSERT_GT(std::size(vantaro::kModules), 1u);
  EXPECT_STREQ(vantaro::kModules[0].name, "engine");
  std::set<std::string> names;
  for (const vantaro::ModuleInstall& module : vantaro::kModules)
    EXPECT_TRUE(names.insert(module.name).second) << module.name << " is listed twice";

  vantaro::InstallAllModules();
  vantaro::InstallAllModules();  // again: nothing changes, nothing is logged
  for (const vantaro::ModuleInstall& module : vantaro::kModules)
    EXPECT_TRUE(script::Bindings::Has(module.name)) << module.name;
  // A type of each module, and the engine's that once only their script interface registered.
  for (const char* type : {"Image", "MeshCollider", "LoopListView2", "UILine", "EnhanceScrollView", "Animator",
                           "AudioSource", "UIMirror", "GameLaunch", "Track2DTools", "Track3DTools", "Track2DProTools",
                           "UITouch", "TypeWriterText", "PuzzleManager", "BlurImage"})
    EXPECT_NE(engine::ComponentRegistry::Find(type), nullptr) << type;

  script::State state;
  script::Bindings::RegisterAll(state);
  const std::optional<std::string> error = state.TryDoString(
      "for _, name in ipairs({'GameObject', 'Image', 'EnhanceScrollView', 'GameLaunch', 'NetManager', 'Tools',"
      "                       'MySDK', 'Track2DTools', 'UITouch', 'PuzzleManager', 'BlurImage'}) do"
      "  assert(_G[name] ~= nil, name .. ' is not bound')"
      " end",
      "=modules");
  EXPECT_FALSE(error.has_value()) << *error;
  for (const auto& line : h.log().Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}
