// `vantaro pack` against hostile or careless sources: links, loops, names twice, files that the
// load-time readers refuse, and a pack that fails half-way.
#include <gtest/gtest.h>
#include <unistd.h>

#include "AssetFiles.h"
#include "engine/asset/AssetBundle.h"
#include "engine/asset/Packer.h"
#include "engine/asset/TextAsset.h"
#include "engine/io/Files.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using namespace engine;
using assettest::Write;

namespace {

// Packs small source trees from temporary folders and checks the outcome from outside: the asset
// names in the resulting bundles, or the reported error and the state of the output folder.
// Sources are built with Write and Link, then packed either by Pack, which uses the fixture's own
// source, or by PackBundles directly where a table gives each case a fresh one. Output goes to a
// subfolder of a second temporary folder, so leftovers beside it can be seen too.
class PackSourceTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The target is stored as written, so a relative one is resolved from the folder that holds the
  // link, not from the working directory. symlink does not need the target to exist, which the
  // dangling case relies on, but it fails if something already stands at the link's path.
  void Link(const std::string& target, const std::string& link) {
    fs::CreateDirectories(fs::Parent(link));
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
  }

  // The "out" folder does not exist before the first pack, so its presence shows whether a pack
  // wrote anything.
  PackReport Pack() { return PackBundles(src_.path(), out_ / "out"); }

  // The text assets of a packed bundle, by path.
  std::vector<std::string> AssetPaths(const std::string& bundle) {
    // A bundle that does not load gives an empty list, so the caller's comparison fails instead of
    // the test crashing. The names are copied into this vector before the bundle is unloaded.
    std::vector<std::string> names;
    AssetBundle* b = AssetBundle::LoadFromFile(out_ / ("out/" + bundle));
    if (b == nullptr) return names;
    names = b->GetAllAssetNames();
    b->Unload(true);
    return names;
  }

  testsupport::TempDir src_;
  testsupport::TempDir out_;
  // A folder beside the source, not below it, so a link to it leaves the source.
  testsupport::TempDir elsewhere_;
};

TEST_F(PackSourceTest, LinksInsideTheSourceArePackedOnceAsTheirTarget) {
  Write(src_ / "bundles/a/real/x.txt", "x");
  Write(src_ / "shared/s.txt", "s");
  Link("real", src_ / "bundles/a/again");        // a folder of the same bundle: no second copy
  Link("real/x.txt", src_ / "bundles/a/y.txt");   // a file of the same bundle: no second copy
  Link("../../shared", src_ / "bundles/a/common");  // elsewhere in the source: under the link's name
  Link("../bundles/a/real/x.txt", src_ / "lua/x.lua");
  PackReport report = Pack();
  ASSERT_TRUE(report.ok) << report.error;
  // "again" and "y.txt" add nothing, because both lead to files the bundle already has. "common"
  // leads from bundles/a up two folders to shared, so s.txt appears below the link's name.
  EXPECT_EQ(AssetPaths("a.ab"), (std::vector<std::string>{"assets/common/s.txt", "assets/real/x.txt"}));
  // The target is already in a.ab, yet lua.ab has it too: a file is packed once for each bundle,
  // not once for the whole source.
  EXPECT_EQ(AssetPaths("lua.ab"), (std::vector<std::string>{"assets/x.lua"}));
}

TEST_F(PackSourceTest, LinksLeadingOutsideNowhereOrIntoALoopAreErrorsNamingThem) {
  Write(elsewhere_ / "passwd", "root:x:0:0");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // target, link (below the source)
    const char* reason;
  };
  // In bundles/a/sub the target ".." is bundles/a, so "up" leads back to its own ancestor; "tob"
  // and "toa" lead into each other's bundle. The reason for two loops names no link, so either one
  // may be reported.
  const Case cases[] = {
      {"file outside", {{elsewhere_ / "passwd", "bundles/a/passwd.txt"}},
       "the link 'bundles/a/passwd.txt' leads outside the source folder"},
      {"folder outside", {{elsewhere_.path(), "bundles/a/etc"}}, "the link 'bundles/a/etc' leads outside the source"},
      {"bundle folder outside", {{elsewhere_.path(), "bundles/b"}}, "the link 'bundles/b' leads outside the source"},
      {"script outside", {{elsewhere_ / "passwd", "lua/p.lua"}}, "the link 'lua/p.lua' leads outside the source"},
      {"version file outside", {{elsewhere_ / "passwd", "version.json"}},
       "the link 'version.json' leads outside the source"},
      {"dangling", {{"nothing-here", "bundles/a/gone.txt"}}, "the link 'bundles/a/gone.txt' leads nowhere"},
      {"one loop", {{"..", "bundles/a/sub/up"}}, "the link 'bundles/a/sub/up' leads into a loop"},
      {"loop to the bundle", {{".", "bundles/a/self"}}, "the link 'bundles/a/self' leads into a loop"},
      {"two loops", {{"../b", "bundles/a/tob"}, {"../a", "bundles/b/toa"}}, "leads into a loop"},
      {"link to itself", {{"me", "bundles/a/me"}}, "the link 'bundles/a/me' leads into a loop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir src;
    // Both bundles hold an ordinary file, so there is something to pack and the link is what makes
    // the pack fail.
    Write(src / "bundles/a/keep.txt", "k");
    Write(src / "bundles/b/keep2.txt", "k");
    for (const auto& [target, link] : c.links) {
      std::string at = src / link;
      // For "bundles/b" a real folder with keep2.txt is already there, and symlink would refuse to
      // replace it.
      fs::DeleteTree(at);
      Link(target, at);
    }
    PackReport report = PackBundles(src.path(), out_ / "out");
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.error.find(c.reason), std::string::npos) << report.error;
    // All cases share this output path, so a folder left by one would also fail the later ones.
    EXPECT_FALSE(fs::Exists(out_ / "out"));
  }
}

TEST_F(PackSourceTest, SourceMistakesAreErrorsNamingTheFiles) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* reason;
  };
  // The brackets balance, so the text is well-formed JSON and only its depth of 100000 can be
  // refused.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Names clash without folder and extension: "icon.txt" and "ui/icon.json" are both "icon". The
  // cut Ogg text is given its length of 6, since a plain C string would end at the zero byte after
  // "OggS".
  const Case cases[] = {
      {"two assets of one name", {{"bundles/a/icon.txt", "1"}, {"bundles/a/ui/icon.json", "{}"}},
       "bundles/a: the assets 'icon.txt' and 'ui/icon.json' have the same name \"icon\""},
      {"two scenes of one name", {{"bundles/a/x/S.scene.json", "{}"}, {"bundles/a/S.scene.json", "{}"}},
       "the scenes 'S.scene.json' and 'x/S.scene.json' have the same name \"S\""},
      {"prefab with two roots", {{"bundles/a/p.prefab.json", R"({"objects":[{"name":"a"},{"name":"b"}]})"}},
       "'p.prefab.json' does not load: bundles/a/p.prefab.json: a prefab holds exactly one root object, not 2"},
      {"prefab of the wrong shape", {{"bundles/a/p.prefab.json", R"({"name":"P","children":{}})"}},
       "\"children\" must be an array"},
      {"scene of the wrong shape", {{"bundles/a/s.scene.json", R"({"objects":[{"name":3}]})"}},
       "'s.scene.json' does not load"},
      {"material without shader", {{"bundles/a/m.mat.json", R"({"floats":{}})"}}, "a material needs a text \"shader\""},
      {"atlas with a bad rect", {{"bundles/a/t.atlas.json", R"({"texture":"x","sprites":[{"name":"s","rect":[1]}]})"}},
       "\"rect\" must be [x, y, width, height]"},
      {"deep bundle.json", {{"bundles/a/bundle.json", deep}}, "nested too deeply"},
      {"deep version.json", {{"version.json", deep}, {"lua/M.lua", ""}}, "nested too deeply"},
      {"deep prefab", {{"bundles/a/p.prefab.json", deep}}, "'p.prefab.json' is not valid JSON: nested too deeply"},
      {"deep text asset", {{"bundles/a/t.json", deep}}, "'t.json' is not valid JSON: nested too deeply"},
      {"nothing to pack", {{"version.json", R"({"resVersion":1})"}}, "has nothing to pack"},
      {"a sound that is not one", {{"bundles/a/beep.ogg", "not a sound"}},
       "'beep.ogg' does not load: not a WAV, Ogg Vorbis or MP3 file"},
      {"a cut Ogg file", {{"bundles/a/beep.ogg", std::string("OggS\0\2", 6)}}, "'beep.ogg' does not load: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir src;
    for (auto& [path, text] : c.files) Write(src / path, text);
    PackReport report = PackBundles(src.path(), out_ / "out");
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.error.find(c.reason), std::string::npos) << report.error;
    EXPECT_FALSE(fs::Exists(out_ / "out"));
  }
}

TEST_F(PackSourceTest, SourceAndOutputMustBeFolders) {
  // The source is still empty here. The script written further down gives it content, so that the
  // later calls are refused for their output folder and not for having nothing to pack.
  EXPECT_NE(PackBundles(src_.path(), out_ / "out").error.find("has nothing to pack"), std::string::npos);
  Write(out_ / "file", "f");
  EXPECT_EQ(PackBundles(out_ / "file", out_ / "out").error, "source '" + (out_ / "file") + "' is not a folder");
  EXPECT_EQ(PackBundles(out_ / "missing", out_ / "out").error,
            "source folder '" + (out_ / "missing") + "' does not exist");
  Write(src_ / "lua/M.lua", "");
  EXPECT_EQ(PackBundles(src_.path(), out_ / "file").error, "output '" + (out_ / "file") + "' is not a folder");
  // A folder that is not an earlier pack's output is never replaced (its files would be lost).
  Write(out_ / "home/notes.txt", "mine");
  EXPECT_NE(PackBundles(src_.path(), out_ / "home").error.find("is not empty and holds no Version.txt"),
            std::string::npos);
  EXPECT_EQ(*fs::ReadText(out_ / "home/notes.txt"), "mine");
}

TEST_F(PackSourceTest, APackThatFailsHalfWayLeavesTheOutputAsItWas) {
  Write(src_ / "bundles/a/t.txt", "first");
  Write(src_ / "lua/M.lua", "return 1");
  ASSERT_TRUE(Pack().ok);
  const std::string out = out_ / "out";
  // Names, version text and manifest bytes are kept to compare with after the failed pack.
  const std::vector<std::string> before = fs::List(out);
  const std::string version = *fs::ReadText(out + "/Version.txt");
  const std::vector<uint8_t> manifest = assettest::Bytes(out + "/Android");

  // The source must differ from the first pack, or an output that was wrongly replaced could look
  // unchanged.
  Write(src_ / "bundles/a/t.txt", "second");
  fs::SetAtomicReplaceFailAfter(0);
  PackReport failed = Pack();
  // The setting outlives the call, so it is cleared before anything else, or the later pack would
  // meet it as well.
  fs::SetAtomicReplaceFailAfter(std::nullopt);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(fs::List(out), before);
  EXPECT_EQ(*fs::ReadText(out + "/Version.txt"), version);
  EXPECT_EQ(assettest::Bytes(out + "/Android"), manifest);
  EXPECT_EQ(fs::List(out_.path()), (std::vector<std::string>{"out"}));  // no temporary folder left

  // A later pack replaces the whole output: a bundle no longer made is gone with the old folder.
  fs::DeleteTree(src_ / "bundles/a");
  // Bundle b takes the place of a, so a surviving a.ab would show in the listing below.
  Write(src_ / "bundles/b/t.txt", "third");
  PackReport report = Pack();
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_EQ(fs::List(out), (std::vector<std::string>{"Android", "Version.txt", "b.ab", "lua.ab"}));
  EXPECT_EQ(fs::List(out_.path()), (std::vector<std::string>{"out"}));
}

}  // namespace
