// Runs tests/lua/core_*.lua through the real bindings (engine and core) against resource servers
// on 127.0.0.1: the copy, the hot update, single-file downloads and web bundles as scripts use them.
#include <gtest/gtest.h>

#include "tests/support/LuaChecks.h"
#include "tests/core/HotUpdateFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/CoreComponents.h"
#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/ResourceFiles.h"
#include "core/register_lua.h"
#include "engine/asset/Packer.h"
#include "engine/io/Files.h"
#include "engine/register_lua.h"
#include "script/Lua.h"
#include "tests/core/ResourceServer.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"
#include "tests/support/TempDir.h"

namespace vantaro {
namespace {

namespace fs = std::filesystem;


// Picks the shared Lua scripts by the prefix "core_", so a new script with that prefix joins the
// run without a change here.
std::vector<std::string> CoreScripts() { return testsupport::SharedLuaScripts("core_"); }

constexpr const char* kPrelude = testsupport::kLuaChecks;

using hottest::WriteFile;

// The scripts' handle on the test: servers, folders and frames.
struct HotHost {};

class HotUpdateScript : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the harness folders and both servers can already
  // be used here. The copy and update data has to be in place before a script asks the loader for
  // it.
  HotUpdateScript() {
    GameLaunch::Instance()->assetsFromStreaming = false;
    // The package: version 1 with two files.
    VersionConfig packaged;
    packaged.resVersion = 1;
    // The digests are computed from the same strings that are written, so the packaged files match
    // their manifest.
    for (const auto& [name, body] : {std::pair<std::string, std::string>{"a.ab", "A1"}, {"ui/b.ab", "B1"}}) {
      WriteFile(harness.packaged() + "/RES/Android/" + name, body);
      packaged.fileList.insert_or_assign(name, ResourceFiles::Md5Hex(body));
    }
    WriteFile(harness.packaged() + "/RES/Android/Version.txt", packaged.ToFileText());
    // The server: version 2, a.ab changed, ui/b.ab gone, c.ab new.
    res.Put("a.ab", "A2");
    res.Put("c.ab", "C2");
    res.SetVersion(2);
    // A web bundle.
    testsupport::TempDir src, out;
    WriteFile(src.path() + "/bundles/hello/greeting.txt", "hello from the web");
    // A constructor cannot use the ASSERT macros, which return from the function, so a packing
    // failure is only recorded and setup goes on.
    if (!engine::PackBundles(src.path(), out.path()).ok) ADD_FAILURE() << "packing failed";
    // The packed bundle is read into the server here because src and out are local to the
    // constructor.
    web.Put("hello.ab", engine::fs::ReadText(out.path() + "/hello.ab").value_or(""));
    web.SetVersion(4);

    RegisterCoreComponents();
    engine::InstallEngine();
    engine::RegisterEngineLua(state);
    RegisterCoreLua(state);
    // The lambdas that capture this reach into the fixture's harness and servers, so they must not
    // be called after the fixture is gone.
    script::Class<HotHost>(state, "HotHost")
        .StaticMethod("ResBase", [this] { return res.Base(); })
        .StaticMethod("WebBase", [this] { return web.Base(); })
        .StaticMethod("Persistent", [this] { return harness.persistent(); })
        .StaticMethod("Hits", [this](const std::string& name) { return web.Hits(name); })
        .StaticMethod("Read", [](const std::string& path) { return engine::fs::ReadText(path); })
        .StaticMethod("Write", [](const std::string& path, const std::string& body) { WriteFile(path, body); })
        .StaticMethod("Exists", [](const std::string& path) { return engine::fs::Exists(path); })
        .StaticMethod("RunUntil", [this](std::function<bool()> done) {
          return testsupport::RunFramesUntil(harness, [&] { return done(); });
        })
        .StaticMethod("RunFrames", [this](int frames) { harness.RunFrames(frames); });
    // The check helpers are loaded into the same state the scripts use, so this has to come before
    // the first RunLuaFile.
    state.DoString(kPrelude, "=prelude");
  }

  testsupport::Harness harness;
  hottest::ResourceServer res;
  hottest::ResourceServer web;
  // Declared last, so it is destroyed first, while the harness and servers its bindings refer to
  // still exist.
  script::State state;
};

TEST_F(HotUpdateScript, ScriptsRunWithoutErrors) {
  const std::vector<std::string> files = CoreScripts();
  // Without this check a wrong folder or prefix would let the test pass having run nothing.
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    // The scripts share one state and one set of folders and servers, so what one leaves behind is
    // there for the next. The leading "@" makes Lua report the rest as a file name in its
    // messages.
    const auto error = testsupport::RunLuaFile(state, testsupport::SharedLuaFolder() / file, "@" + file);
    // EXPECT lets the remaining scripts run after a failure; the error is dereferenced only when
    // there is one, since the message is built on failure alone.
    EXPECT_FALSE(error.has_value()) << file << ": " << *error;
  }
}

}  // namespace
}  // namespace vantaro
