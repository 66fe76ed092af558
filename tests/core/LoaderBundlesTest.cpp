// The loader's bundle table (dependencies, reference counts, names), the script table, scenes from
// bundles and from the built-in list, and the built-in resource getters, against bundles packed
// into the packaged folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ABInfo.h"
#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "engine/asset/AssetBundle.h"
#include "engine/asset/AssetBundleManifest.h"
#include "engine/asset/AudioClip.h"
#include "engine/asset/BundleFormat.h"
#include "engine/asset/Material.h"
#include "engine/asset/Packer.h"
#include "engine/asset/Resources.h"
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/Texture2D.h"
#include "engine/asset/Zip.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

namespace vantaro {
namespace {

using engine::LogLevel;

// Parent folders are made first, so a fixture can name a nested path such as
// "/bundles/a/hello.txt" in a folder that does not exist yet. An existing file is replaced, which
// the tests with damaged bundles rely on.
void Write(const std::string& path, std::string_view text) {
  engine::fs::CreateDirectories(engine::fs::Parent(path));
  engine::fs::WriteText(path, text);
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  engine::fs::CreateDirectories(engine::fs::Parent(path));
  engine::fs::WriteBytes(path, bytes.data(), bytes.size());
}

// Encodes a w by h texture filled with one opaque colour. Only the size differs between calls, so
// tests recognise an image by its width. The temporary texture is destroyed at once so that it
// does not linger among the engine's objects during the test.
std::vector<uint8_t> Png(int w, int h) {
  auto* t = engine::New<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, false);
  t->SetPixels32(std::vector<engine::Color32>(size_t(w) * size_t(h), engine::Color32{10, 20, 30, 255}));
  std::vector<uint8_t> png = t->EncodeToPNG();
  engine::Object::DestroyImmediate(t);
  return png;
}

// A mono 16-bit PCM WAV file of `samples` silent frames.
std::vector<uint8_t> Wav(uint32_t samples) {
  std::vector<uint8_t> out;
  // Copies exactly four characters, so a shorter chunk name must be padded by the caller, as "fmt
  // " is with its trailing space.
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
  };
  // WAV fields are little-endian, so the lowest byte goes first: 8000 (0x1F40) becomes 40 1F 00
  // 00.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  tag("RIFF");
  // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk
  // with its header, 8 for the data chunk's header, then 2 bytes per sample. For 80 samples that
  // is 36 + 160 = 196.
  u32(36 + samples * 2);
  tag("WAVE");
  tag("fmt ");
  // The format chunk has a 16-byte body: PCM, one channel, 8000 frames a second, 16000 bytes a
  // second (8000 * 2), 2 bytes per frame and 16 bits per sample. Changing one of these means
  // recomputing the ones derived from it.
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  tag("data");
  u32(samples * 2);
  // The value-filled resize appends the silent samples. Its length must equal the data size
  // written just above.
  out.resize(out.size() + samples * 2, 0);
  return out;
}

// Counts of the loader's table, by name, in table order.
std::vector<std::pair<std::string, int>> Counts(const Loader& loader) {
  std::vector<std::pair<std::string, int>> out;
  // The result is a vector, so comparing it with a Table checks the order of entries as well as
  // their counts. The expected tables list a dependency before the bundle that needs it: c, b, a.
  for (const auto& [name, info] : loader.abs) out.emplace_back(name, info->referenceCount);
  return out;
}

// Asks the engine instead of the loader's table, because the two can differ: after ClearAll the
// table still has entries while no bundle is loaded.
std::vector<std::string> LoadedBundleNames() {
  std::vector<std::string> out;
  for (engine::AssetBundle* b : engine::AssetBundle::GetAllLoadedAssetBundles()) out.push_back(b->bundleName());
  return out;
}

using Table = std::vector<std::pair<std::string, int>>;

// Every test starts with freshly packed bundles and the "start" scene requested, but without a
// manifest or script table. A test that needs bundles has to call LoadManifest itself, and some
// leave it out on purpose to reach the error path.
class LoaderBundlesTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    // Bundles are read from the packaged folder, so LocalAssetPath = packaged + "/RES/Android".
    GameLaunch::Instance()->assetsFromStreaming = true;
    loader_ = Loader::Instance();
    // The packer writes to this path and several tests overwrite files below it. A fatal failure
    // in SetUp also keeps the test body from running, so nothing goes on with a wrong folder.
    ASSERT_EQ(loader_->LocalAssetPath, packaged() + "/RES/Android");

    const std::string src = src_.path();
    // a -> b -> c: the manifest's complete list for a is b, c.
    Write(src + "/bundles/a/bundle.json", R"({"dependencies":["b"]})");
    Write(src + "/bundles/a/hello.txt", "hello from a");
    // Each bundle.json names direct dependencies only. The packer works out the complete lists, so
    // a ends up with b and c although its own file names just b.
    Write(src + "/bundles/b/bundle.json", R"({"dependencies":["c"]})");
    Write(src + "/bundles/b/b.txt", "b");
    // c has no bundle.json, so it has no dependencies and takes its name from its folder, giving
    // "c.ab".
    Write(src + "/bundles/c/c.txt", "c");
    // The name given here replaces the folder's name, and the packed file and its table key are
    // lower case: "ui/main.ab".
    Write(src + "/bundles/main/bundle.json", R"({"name":"UI/Main"})");
    Write(src + "/bundles/main/icon.png", Png(4, 2));
    Write(src + "/bundles/main/back.png", Png(2, 2));
    Write(src + "/bundles/main/note.txt", "a note");
    Write(src + "/bundles/main/Panel.prefab.json", R"({"name":"Panel","children":[{"name":"Title"}]})");
    Write(src + "/bundles/main/beep.wav", Wav(80));
    Write(src + "/bundles/two/bundle.json", R"({"name":"scenes/two"})");
    // Two scenes in one bundle are the error case for LoadScene, which accepts a scene bundle only
    // when it holds a single scene.
    Write(src + "/bundles/two/One.scene.json", R"({"objects":[{"name":"one-root"}]})");
    Write(src + "/bundles/two/Two.scene.json", R"({"objects":[{"name":"two-root"}]})");
    Write(src + "/bundles/level/bundle.json", R"({"name":"scenes/level","dependencies":["c"]})");
    Write(src + "/bundles/level/Level.scene.json", R"({"objects":[{"name":"level-root"}]})");
    // The script table is keyed by file name without folder or extension, so these three files
    // give the keys Main, LoginView and c.
    Write(src + "/lua/Main.lua", "return 'main'");
    Write(src + "/lua/ui/login/LoginView.lua", "return 'login view'");
    Write(src + "/lua/x/c.lua", "return 'c'");
    engine::PackReport report = engine::PackBundles(src, loader_->LocalAssetPath);
    ASSERT_TRUE(report.ok) << report.error;

    // Built-in scenes and resources.
    Write(packaged() + "/Scenes/empty.scene.json", R"({"objects":[]})");
    Write(packaged() + "/Scenes/start.scene.json", R"({"objects":[{"name":"start-root"}]})");
    Write(packaged() + "/Scenes/home.scene.json", R"({"objects":[{"name":"home-root"}]})");
    // The object "start-root" from this scene later tells the two load modes apart: it is gone
    // after a single load and still there after an additive one.
    engine::SceneManager::LoadScene("start");
  }

  Loader* loader_ = nullptr;
  // Kept apart from the packaged folder and alive for the whole test, so that a test can pack the
  // same sources again into another folder.
  testsupport::TempDir src_;
};

TEST_F(LoaderBundlesTest, DependencyChainIsReferencedOncePerPathAndReleasedTheSameWay) {
  loader_->LoadManifest();
  std::shared_ptr<ABInfo> a = loader_->LoadAssetBundle("a");
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->ab);
  EXPECT_EQ(a->GetAssetTxt("hello"), "hello from a");
  // c is counted twice because it is reached along two paths: once as b's dependency and once from
  // a's own complete list. The load of b and that of a add one each.
  EXPECT_EQ(Counts(*loader_), (Table{{"c.ab", 1 + 1}, {"b.ab", 1}, {"a.ab", 1}}));

  // This reference does not keep the bundle alive. It reads as false once the bundle is destroyed,
  // which is what the last check of this test uses.
  engine::Ref<engine::AssetBundle> bundleA = a->ab;
  loader_->UnLoadBundle("a");
  EXPECT_TRUE(loader_->abs.empty());
  EXPECT_TRUE(LoadedBundleNames().empty());
  EXPECT_FALSE(bundleA);
}

TEST_F(LoaderBundlesTest, SecondLoadAddsAReferenceAndOneUnloadKeepsTheBundle) {
  loader_->LoadManifest();
  std::shared_ptr<ABInfo> first = loader_->LoadAssetBundle("a");
  std::shared_ptr<ABInfo> second = loader_->LoadAssetBundle("a");
  EXPECT_EQ(first, second);
  // The second load walks the whole chain again instead of only raising a, so each count doubles:
  // c from 2 to 4, b and a from 1 to 2.
  EXPECT_EQ(Counts(*loader_), (Table{{"c.ab", 4}, {"b.ab", 2}, {"a.ab", 2}}));

  loader_->UnLoadBundle("a");
  EXPECT_EQ(Counts(*loader_), (Table{{"c.ab", 2}, {"b.ab", 1}, {"a.ab", 1}}));
  ASSERT_TRUE(first->ab);
  EXPECT_EQ(first->GetAssetTxt("hello"), "hello from a");

  // Unloading a dependency by itself only drops its own references.
  loader_->UnLoadBundle("b");
  // b falls from 1 to 0 and leaves the table, taking one reference from c (2 to 1). a stays,
  // although its dependency is gone.
  EXPECT_EQ(Counts(*loader_), (Table{{"c.ab", 1}, {"a.ab", 1}}));
  // a's list still names b, which is no longer in the table and is skipped without an error. c
  // gives up its last reference, so the table ends empty.
  loader_->UnLoadBundle("a");
  EXPECT_EQ(Counts(*loader_), (Table{}));
  EXPECT_TRUE(LoadedBundleNames().empty());
  loader_->UnLoadBundle("a");  // not in the table: nothing happens
  EXPECT_EQ(log().Count(LogLevel::Error), 0u);
}

TEST_F(LoaderBundlesTest, NamesAreNormalisedToOneKey) {
  EXPECT_EQ(Loader::NormalizeBundleName("Ui/Main"), "ui/main.ab");
  loader_->LoadManifest();
  std::shared_ptr<ABInfo> info = loader_->LoadAssetBundle("Ui/Main");
  ASSERT_NE(info, nullptr);
  // Lookups normalise the name just as loading does, but they add no reference: the count of 2
  // checked below comes from the two LoadAssetBundle calls alone.
  for (const char* name : {"ui/main.ab", "ui/main", "UI/MAIN.AB"}) {
    EXPECT_EQ(loader_->GetAB(name), info) << name;
    EXPECT_TRUE(loader_->HasAssetBundle(name)) << name;
  }
  EXPECT_EQ(loader_->LoadAssetBundle("ui/main.ab"), info);
  EXPECT_EQ(Counts(*loader_), (Table{{"ui/main.ab", 2}}));
  EXPECT_EQ(loader_->GetAB("ui/other"), nullptr);
  EXPECT_FALSE(loader_->HasAssetBundle("ui/other"));
  EXPECT_FALSE(loader_->HasAssetBundle("ui")) << "a folder is no bundle";
}

TEST_F(LoaderBundlesTest, ClearButKeepsOnlyTheListedEntriesWithTheirCounts) {
  loader_->LoadManifest();
  // Leaves c with 2 references, b with 1 and a with 1. ClearBut later drops all of them whatever
  // their counts are.
  loader_->LoadAssetBundle("a");
  std::shared_ptr<ABInfo> main = loader_->LoadAssetBundle("ui/main");
  loader_->LoadAssetBundle("ui/main");
  loader_->LoadAssetBundle("c");  // c now has 3 references
  engine::Texture2D* icon = main->GetAssetTexture("icon");
  ASSERT_NE(icon, nullptr);
  engine::Resources::Hold(icon);  // in use, so releasing unused assets keeps it

  // Names compare exactly: "c" is not the table's "c.ab".
  loader_->ClearBut({"ui/main.ab", "c"});
  EXPECT_EQ(Counts(*loader_), (Table{{"ui/main.ab", 2}}));
  EXPECT_EQ(LoadedBundleNames(), (std::vector<std::string>{"ui/main.ab"}));
  // The same pointer as before shows that the texture survived, and was not destroyed and loaded
  // anew.
  EXPECT_EQ(main->GetAssetTexture("icon"), icon);
  // Pairs with the Hold above, so the texture does not stay marked as in use after this test.
  engine::Resources::Release(icon);
}

TEST_F(LoaderBundlesTest, ClearAllUnloadsEveryBundleAndLeavesTableAndManifest) {
  loader_->LoadManifest();
  std::shared_ptr<ABInfo> a = loader_->LoadAssetBundle("a");
  // Loaded through the engine directly, so the loader's table does not know it. ClearAll has to
  // unload it all the same, which shows that it works on the engine's loaded bundles and not on
  // the table.
  engine::AssetBundle* other = engine::AssetBundle::LoadFromFile(loader_->LocalAssetPath + "/ui/main.ab");
  ASSERT_NE(other, nullptr);
  loader_->ClearAll();
  EXPECT_TRUE(LoadedBundleNames().empty());
  // The entries and their counts outlive their bundles, so from here until the next load they are
  // stale.
  EXPECT_EQ(Counts(*loader_), (Table{{"c.ab", 2}, {"b.ab", 1}, {"a.ab", 1}}));
  EXPECT_TRUE(loader_->manifest);

  // A stale entry gets its bundle back when it is loaded again instead of handing out a dead one.
  std::shared_ptr<ABInfo> again = loader_->LoadAssetBundle("a");
  ASSERT_EQ(again, a);
  ASSERT_TRUE(again->ab);
  EXPECT_EQ(again->GetAssetTxt("hello"), "hello from a");
  // The reload reuses the stale entries and counts on from their old values: c goes from 2 to 4, b
  // and a from 1 to 2.
  EXPECT_EQ(Counts(*loader_), (Table{{"c.ab", 4}, {"b.ab", 2}, {"a.ab", 2}}));
}

TEST_F(LoaderBundlesTest, ManifestSurvivesReleasingUnusedAssets) {
  loader_->LoadManifest();
  EXPECT_TRUE(LoadedBundleNames().empty()) << "the manifest bundle is unloaded at once";
  // The manifest's own bundle is already unloaded, so the loader itself must keep the manifest in
  // use. Otherwise this call would destroy it and later loads would find no dependency lists.
  engine::Resources::UnloadUnusedAssets();
  ASSERT_TRUE(loader_->manifest);
  // The list is the complete one and not just the direct dependency, with b before c.
  EXPECT_EQ(loader_->manifest->GetAllDependencies("a.ab"), (std::vector<std::string>{"b.ab", "c.ab"}));
  ASSERT_NE(loader_->LoadAssetBundle("a"), nullptr);
  EXPECT_EQ(loader_->abs.size(), 3u);

  loader_->LoadManifest();  // again: replaces it
  EXPECT_TRUE(loader_->manifest);
}

TEST_F(LoaderBundlesTest, LoadErrorsAreLoggedAndReturnNone) {
  // Without a manifest the dependencies are unknown, so the load stops before anything enters the
  // table.
  EXPECT_EQ(loader_->LoadAssetBundle("a"), nullptr);
  EXPECT_TRUE(log().Has(LogLevel::Error, "依赖文件还未加载"));
  EXPECT_TRUE(loader_->abs.empty());

  loader_->LoadManifest();
  // Removes the error of the first attempt. Without this the check below that the manifest error
  // is absent would see the old message.
  log().Clear();
  EXPECT_EQ(loader_->LoadAssetBundle("missing"), nullptr);
  EXPECT_TRUE(log().Has(LogLevel::Error, "加载的Bundle不存在！"));
  EXPECT_FALSE(log().Contains("依赖文件还未加载"));
  EXPECT_TRUE(loader_->abs.empty());
  EXPECT_EQ(loader_->GetAB("missing"), nullptr);
}

TEST_F(LoaderBundlesTest, ABundleThatCannotBeLoadedGivesBackItsDependencies) {
  loader_->LoadManifest();
  // A damaged a: its dependencies are taken first and given back when a itself fails.
  Write(loader_->LocalAssetPath + "/a.ab", "not a zip archive");
  EXPECT_EQ(loader_->LoadAssetBundle("a"), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "cannot load"));
  // Everything taken on the way has been returned: c went up to 2 and back, b up to 1 and back.
  EXPECT_EQ(Counts(*loader_), (Table{}));
  EXPECT_TRUE(LoadedBundleNames().empty());
}

TEST_F(LoaderBundlesTest, ADependencyCycleEndsInAnErrorAndUnloadsSymmetrically) {
  // The packer refuses cycles, so this manifest bundle is written by hand: a -> b -> a.
  engine::bundle::Index index;
  index.name = "Android";
  index.assets.push_back({"AssetBundleManifest", "AssetBundleManifest.manifest.json", engine::AssetKind::Manifest,
                          "assets/AssetBundleManifest.manifest.json"});
  std::string indexText = engine::bundle::WriteIndex(index);
  // a lists b and b lists a, which is all the loader needs to run into the cycle.
  std::string manifestText = engine::bundle::WriteManifest({{"a.ab", {"b.ab"}, ""}, {"b.ab", {"a.ab"}, ""}});
  engine::zip::Writer writer;
  writer.Add(engine::bundle::kIndexEntry, std::vector<uint8_t>(indexText.begin(), indexText.end()), true);
  // The archive entry must have the path stored in the index, because the index is how the bundle
  // finds the asset's data. Taking it from the index keeps the two equal.
  writer.Add(index.assets[0].entry, std::vector<uint8_t>(manifestText.begin(), manifestText.end()), true);
  // Replaces the manifest bundle that SetUp packed, so it has to happen before LoadManifest. The
  // bundles a and b themselves stay as packed.
  Write(loader_->LocalAssetPath + "/Android", writer.Finish());

  loader_->LoadManifest();
  // The cycle is logged as an error but does not make the load fail: the caller still gets a
  // usable entry.
  ASSERT_NE(loader_->LoadAssetBundle("a"), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "dependency cycle"));
  // a has one reference from this call and one as b's dependency. Unloading has to stop at the
  // same point of the cycle, or one of these would be left over.
  EXPECT_EQ(Counts(*loader_), (Table{{"a.ab", 2}, {"b.ab", 1}}));
  loader_->UnLoadBundle("a");
  EXPECT_EQ(Counts(*loader_), (Table{}));
  EXPECT_TRUE(LoadedBundleNames().empty());
}

TEST_F(LoaderBundlesTest, GetLuaMapsModuleNamesToTheirLastSegment) {
  EXPECT_FALSE(loader_->luas);
  // Only the part after the last "." or "/" is looked up. The folders are not checked, which is
  // why "a.b.c" further down finds the script packed as x/c.lua.
  EXPECT_EQ(loader_->GetLua("ui.login.LoginView"), "return 'login view'");  // loads the table
  ASSERT_TRUE(loader_->luas);
  EXPECT_EQ(loader_->luas->size(), 3u);
  EXPECT_TRUE(LoadedBundleNames().empty()) << "the script bundle is released at once";

  EXPECT_EQ(loader_->GetLua("ui/login/LoginView"), "return 'login view'");
  EXPECT_EQ(loader_->GetLua("LoginView"), "return 'login view'");
  EXPECT_EQ(loader_->GetLua("x/c"), "return 'c'");
  EXPECT_EQ(loader_->GetLua("a.b.c"), loader_->GetLua("x/c"));
  EXPECT_EQ(loader_->GetLua("Main"), "return 'main'");
  EXPECT_EQ(loader_->GetLua("ui.login.Missing"), std::nullopt);
  // The last segment is "login", which is a folder of the sources and not a script, so there is no
  // such key.
  EXPECT_EQ(loader_->GetLua("ui.login"), std::nullopt);
  EXPECT_EQ(loader_->GetLua("loginview"), std::nullopt) << "script names are exact";

  // LoadLua again replaces the table.
  loader_->luas->emplace("Extra", "x");
  loader_->LoadLua();
  // The entry added by hand is gone, so LoadLua builds a new table and does not merge into the old
  // one.
  EXPECT_EQ(loader_->GetLua("Extra"), std::nullopt);
}

TEST_F(LoaderBundlesTest, AssetsFromResourceLoadsNeitherManifestNorScripts) {
  // With this flag both load calls return without doing anything, so the manifest and the script
  // table stay empty.
  GameLaunch::Instance()->assetsFromResource = true;
  loader_->LoadManifest();
  loader_->LoadLua();
  EXPECT_FALSE(loader_->manifest);
  EXPECT_FALSE(loader_->luas);
  try {
    // A missing script gives nullopt, but a missing table is an exception. GetLua tries to load
    // the table on demand, and under this flag there is still none afterwards.
    loader_->GetLua("Main");
    ADD_FAILURE() << "GetLua must fail without a script table";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("assetsFromResource"), std::string::npos) << e.what();
  }
  EXPECT_EQ(loader_->LoadAssetBundle("a"), nullptr);
  EXPECT_TRUE(log().Has(LogLevel::Error, "依赖文件还未加载"));
}

TEST_F(LoaderBundlesTest, TwoScriptsOfOneNameFailTheScriptLoad) {
  // The packer refuses such a source, so the script bundle is written by hand; the bundle itself
  // refuses to load such an index.
  engine::bundle::Index index;
  index.name = "lua.ab";
  // The two assets differ in path and archive entry and share only the name, so the name alone
  // causes the refusal.
  index.assets.push_back({"Same", "a/Same.lua", engine::AssetKind::TextAsset, "assets/a/Same.lua"});
  index.assets.push_back({"Same", "b/Same.lua", engine::AssetKind::TextAsset, "assets/b/Same.lua"});
  engine::zip::Writer writer;
  std::string indexText = engine::bundle::WriteIndex(index);
  writer.Add(engine::bundle::kIndexEntry, std::vector<uint8_t>(indexText.begin(), indexText.end()), true);
  writer.Add("assets/a/Same.lua", {'1'}, true);
  writer.Add("assets/b/Same.lua", {'2'}, true);
  Write(loader_->LocalAssetPath + "/lua.ab", writer.Finish());

  for (int attempt = 0; attempt < 2; ++attempt) {  // the bundle is released after a failure too
    try {
      loader_->LoadLua();
      ADD_FAILURE() << "LoadLua must fail";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("cannot load the script bundle"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(log().Contains(LogLevel::Error, "index lists the asset \"Same\" twice"));
  }
  EXPECT_FALSE(loader_->luas);
  EXPECT_TRUE(LoadedBundleNames().empty());
}

// A persistent copy of the manifest or the script bundle that cannot be loaded: the run goes on
// with the packaged copy, and the persistent manifest goes, so the next copy check copies again.
TEST_F(LoaderBundlesTest, BrokenPersistentCopyFallsBackToThePackagedOneAndIsCopiedAgainNextStart) {
  // Taken before anything is damaged, so the end of each round can show that the fallback read the
  // packaged script bundle without changing it.
  const std::string packagedLua = *engine::fs::ReadText(loader_->StreamingAssetsPath + "/lua.ab");
  for (const char* broken : {"lua.ab", "Android"}) {
    SCOPED_TRACE(broken);
    // Each round starts from a complete persistent copy with exactly one damaged file, so the
    // damage of the first round cannot influence the second.
    engine::fs::DeleteTree(loader_->PersistentDataPath);
    engine::PackReport report = engine::PackBundles(src_.path(), loader_->PersistentDataPath);
    ASSERT_TRUE(report.ok) << report.error;
    Write(loader_->PersistentDataPath + "/" + broken, "not a zip archive");
    // The version file must exist at this point. Otherwise the later check that it has been
    // removed would prove nothing.
    ASSERT_TRUE(engine::fs::IsFile(loader_->VersionPath_P));
    GameLaunch::Instance()->assetsFromStreaming = false;
    // SetUp pointed the loader at the packaged folder, and the fallback of the first round does so
    // again, so each round has to switch it back by hand.
    loader_->LocalAssetPath = loader_->PersistentDataPath;
    // A table left from the round before would answer GetLua even if this round's LoadLua had
    // loaded nothing.
    loader_->luas.reset();
    log().Clear();

    loader_->LoadManifest();
    loader_->LoadLua();
    EXPECT_EQ(loader_->GetLua("Main"), "return 'main'");
    EXPECT_NE(loader_->manifest.get(), nullptr);
    EXPECT_EQ(loader_->LocalAssetPath, loader_->StreamingAssetsPath);
    // The switch to the packaged copy is announced once, although two loads run after each other:
    // after the switch both read from the packaged folder.
    EXPECT_EQ(log().Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "the persistent resources cannot be used"));
    EXPECT_FALSE(engine::fs::IsFile(loader_->VersionPath_P));
    EXPECT_EQ(engine::fs::ReadText(loader_->StreamingAssetsPath + "/lua.ab"), packagedLua);
    EXPECT_NE(loader_->LoadAssetBundle("a"), nullptr) << "bundles come from the packaged copy too";
    // Unloads the bundles of this round, so that the next one does not start with bundles already
    // loaded from the packaged folder.
    loader_->ClearAll();

    // Being optional, it separates "no answer yet" from the answer false. The callback writes to
    // it by reference, so the wait below has to end before it goes out of scope.
    std::optional<bool> need;
    loader_->CheckNeedCopyVersion([&](bool b) { need = b; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return need.has_value(); }, 100));
    EXPECT_TRUE(*need) << "the next start copies the package again";
  }
}

// ---- scenes ----

TEST_F(LoaderBundlesTest, SceneBundleWithOneSceneLoadsItAndCallsEvt) {
  loader_->LoadManifest();
  int calls = 0;
  bool sceneThere = false;
  loader_->LoadScene("Scenes/Level", [&] {
    ++calls;
    // Looked up inside the callback, because the rule is that the scene's objects already exist
    // when evt runs and not just some frames later.
    sceneThere = engine::GameObject::Find("level-root") != nullptr;
  }, true);
  ASSERT_TRUE(RunUntil([&] { return calls > 0; }, 30));
  // A few more frames give a wrongly repeated evt time to show up, and let the scene bundle be
  // unloaded before the table is checked.
  RunFrames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(sceneThere);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Level");
  EXPECT_EQ(engine::GameObject::Find("start-root"), nullptr) << "single mode replaces the loaded scenes";
  // The dependency keeps its reference; the scene bundle itself is not in the table and unloaded.
  EXPECT_EQ(Counts(*loader_), (Table{{"c.ab", 1}}));
  EXPECT_EQ(LoadedBundleNames(), (std::vector<std::string>{"c.ab"}));
  EXPECT_EQ(log().Count(LogLevel::Error), 0u);
}

TEST_F(LoaderBundlesTest, AdditiveSceneFromABundleKeepsTheLoadedScenes) {
  loader_->LoadManifest();
  int calls = 0;
  loader_->LoadScene("scenes/level.ab", [&] { ++calls; }, false);
  ASSERT_TRUE(RunUntil([&] { return calls > 0; }, 30));
  EXPECT_NE(engine::GameObject::Find("level-root"), nullptr);
  EXPECT_NE(engine::GameObject::Find("start-root"), nullptr);
  // An additive load adds the new scene's objects but does not make that scene the active one.
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "start");
}

TEST_F(LoaderBundlesTest, SceneBundleWithTwoScenesIsAnErrorAndNeverCallsEvt) {
  loader_->LoadManifest();
  int calls = 0;
  loader_->LoadScene("scenes/two", [&] { ++calls; }, false);
  // evt never comes here, so there is no condition to wait for and the test runs a fixed number of
  // frames instead.
  RunFrames(10);
  EXPECT_TRUE(log().Has(LogLevel::Error, "场景资源出错"));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine::GameObject::Find("one-root"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("two-root"), nullptr);
  EXPECT_TRUE(loader_->abs.empty());
}

TEST_F(LoaderBundlesTest, SceneBeforeTheManifestIsAnErrorAndNeverCallsEvt) {
  int calls = 0;
  loader_->LoadScene("scenes/level", [&] { ++calls; }, false);
  RunFrames(5);
  EXPECT_TRUE(log().Has(LogLevel::Error, "依赖文件还未加载"));
  EXPECT_EQ(calls, 0);
  EXPECT_NE(engine::GameObject::Find("start-root"), nullptr);
}

TEST_F(LoaderBundlesTest, BuiltInSceneLoadsSingleOrAdditiveAndCallsEvt) {
  int calls = 0;
  loader_->LoadSceneLocal("home", [&] { ++calls; }, false);
  ASSERT_TRUE(RunUntil([&] { return calls > 0; }, 30));
  EXPECT_NE(engine::GameObject::Find("home-root"), nullptr);
  EXPECT_NE(engine::GameObject::Find("start-root"), nullptr) << "additive";

  // Loads "start" while it is already open. In single mode the loaded scenes are replaced, so the
  // "start-root" found afterwards belongs to the new load.
  loader_->LoadSceneLocal("start", [&] { ++calls; }, true);
  ASSERT_TRUE(RunUntil([&] { return calls > 1; }, 30));
  RunFrames(2);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(engine::GameObject::Find("home-root"), nullptr) << "single";
  EXPECT_NE(engine::GameObject::Find("start-root"), nullptr);

  // A scene that does not exist: logged, nothing changes, and evt still comes after the wait.
  loader_->LoadSceneLocal("nowhere", [&] { ++calls; }, true);
  RunFrames(5);
  EXPECT_EQ(calls, 3);
  EXPECT_GT(log().Count(LogLevel::Error), 0u);
  EXPECT_NE(engine::GameObject::Find("start-root"), nullptr);
}

TEST_F(LoaderBundlesTest, SceneBundleThatCannotLoadIsLoggedAndStillCallsEvt) {
  loader_->LoadManifest();
  int calls = 0;
  loader_->LoadScene("scenes/missing", [&] { ++calls; }, false);
  RunFrames(5);
  // Unlike a bundle with two scenes, a bundle that cannot be loaded still ends in evt. Callers
  // therefore cannot take evt as proof that the scene is there.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "LoadScene: cannot load the scene bundle"));
  EXPECT_NE(engine::GameObject::Find("start-root"), nullptr);
}

TEST_F(LoaderBundlesTest, SceneLoadWithoutEvtRunsToTheEnd) {
  loader_->LoadManifest();
  // Both loads are started without waiting in between, and their order matters: the single load of
  // "home" clears the old scene, then "level" is added to it. The other way round the single load
  // would remove "level".
  loader_->LoadSceneLocal("home", nullptr, true);
  loader_->LoadScene("scenes/level", nullptr, false);
  RunFrames(10);
  EXPECT_NE(engine::GameObject::Find("home-root"), nullptr);
  EXPECT_NE(engine::GameObject::Find("level-root"), nullptr);
  EXPECT_EQ(log().Count(LogLevel::Error), 0u);
}

// ---- assets ----

TEST_F(LoaderBundlesTest, BuiltInGettersReturnTheResourceOrNone) {
  const std::string res = packaged() + "/Resources";
  Write(res + "/ui/icon.png", Png(8, 4));
  Write(res + "/ui/glow.mat.json", R"({"shader":"UI/Glow","textures":{"_MainTex":"icon"}})");
  Write(res + "/ui/icons.atlas.json", R"({"texture":"ui/icon","sprites":[{"name":"left","rect":[0,0,4,4]}]})");
  Write(res + "/ui/Panel.prefab.json", R"({"name":"Panel","children":[{"name":"Title"}]})");
  Write(res + "/texts/hello.txt", "hello");
  Write(res + "/sounds/a.wav", Wav(8));
  Write(res + "/sounds/b.wav", Wav(16));
  // Lies one folder deeper to show that GetAllAudioClips also searches subfolders; the count of 3
  // below includes it.
  Write(res + "/sounds/deeper/c.wav", Wav(32));

  engine::Texture2D* icon = loader_->GetTexture("ui/icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width(), 8);
  engine::Material* glow = loader_->GetMaterial("ui/glow");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->shaderName(), "UI/Glow");
  engine::SpriteAtlas* atlas = loader_->GetAtlas("ui/icons");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->spriteCount(), 1);
  EXPECT_EQ(loader_->GetTxt("texts/hello"), "hello");
  engine::AudioClip* clip = loader_->GetAudioClip("sounds/b");
  ASSERT_NE(clip, nullptr);
  // 16 samples identify b.wav, since a.wav was written with 8 and c.wav with 32.
  EXPECT_EQ(clip->samples(), 16);
  EXPECT_EQ(loader_->GetAllAudioClips("sounds").size(), 3u);
  EXPECT_TRUE(loader_->GetAllAudioClips("texts").empty());

  // Each GetGO is a new copy of the prefab.
  engine::GameObject* first = loader_->GetGO("ui/Panel");
  engine::GameObject* second = loader_->GetGO("ui/Panel");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->transform()->childCount(), 1);

  EXPECT_EQ(loader_->GetTexture("ui/none"), nullptr);
  EXPECT_EQ(loader_->GetTexture("texts/hello"), nullptr) << "a text is no texture";
  EXPECT_EQ(loader_->GetMaterial("ui/none"), nullptr);
  // A resource exists under this name, but it is a texture; the atlas is "ui/icons". A getter
  // gives null for the wrong kind just as it does for a missing name.
  EXPECT_EQ(loader_->GetAtlas("ui/icon"), nullptr);
  EXPECT_EQ(loader_->GetTxt("texts/none"), std::nullopt);
  EXPECT_EQ(loader_->GetAudioClip("sounds/none"), nullptr);
  EXPECT_EQ(loader_->GetGO("ui/none"), nullptr);
  EXPECT_EQ(loader_->GetGO("texts/hello"), nullptr);
}

TEST_F(LoaderBundlesTest, ABInfoHandsOutTypedAssetsAndUnloads) {
  // An entry without a bundle has to answer every getter with null, nullopt or an empty list, and
  // accept UnLoad.
  ABInfo empty;
  EXPECT_FALSE(empty.ab);
  EXPECT_EQ(empty.referenceCount, 0);
  EXPECT_EQ(empty.GetAssetTexture("icon"), nullptr);
  EXPECT_EQ(empty.GetAssetTxt("note"), std::nullopt);
  EXPECT_TRUE(empty.GetAllTextures().empty());
  empty.UnLoad(true);  // nothing to unload

  // Built from a path, the object loads the bundle itself and starts with one reference. It
  // bypasses the loader's table, so this test has to unload it.
  ABInfo info(loader_->LocalAssetPath + "/ui/main.ab");
  ASSERT_TRUE(info.ab);
  EXPECT_EQ(info.referenceCount, 1);
  engine::Texture2D* icon = info.GetAssetTexture("icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width(), 4);
  EXPECT_EQ(info.GetAllTextures().size(), 2u);
  EXPECT_EQ(info.GetAssetTxt("note"), "a note");
  EXPECT_EQ(info.GetAssetTxt("icon"), std::nullopt) << "a texture is no text";
  EXPECT_EQ(info.GetAssetMaterial("note"), nullptr);
  EXPECT_EQ(info.GetAssetAtlas("icon"), nullptr);
  ASSERT_NE(info.GetAudioClip("beep"), nullptr);
  EXPECT_EQ(info.GetAudioClip("beep")->samples(), 80);
  EXPECT_EQ(info.GetAllAudioClips().size(), 1u);

  engine::GameObject* copy = info.GetAssetGO("Panel");
  engine::GameObject* other = info.GetAssetGO("Panel");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, other);
  EXPECT_NE(engine::GameObject::Find(copy->name()), nullptr) << "a live copy in the scene";
  EXPECT_EQ(info.GetAssetGO("note"), nullptr);

  // Both references are taken before the unload, because the plain pointers could not be checked
  // once their objects are destroyed.
  engine::Ref<engine::Texture2D> held(icon);
  engine::Ref<engine::GameObject> placed(copy);
  info.UnLoad(true);
  EXPECT_FALSE(info.ab);
  EXPECT_FALSE(held) << "objects loaded from the bundle are destroyed";
  EXPECT_TRUE(placed) << "copies in the scene are not assets of the bundle";
  info.UnLoad(true);  // again: nothing left to unload
  EXPECT_EQ(info.GetAssetTexture("icon"), nullptr);
}

}  // namespace
}  // namespace vantaro
