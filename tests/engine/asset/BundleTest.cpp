// Asset bundles made by PackBundles: manifest, index order, loading rules, scenes, damaged files,
// deterministic output.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AssetFiles.h"
#include "engine/asset/AssetBundle.h"
#include "engine/asset/AssetBundleManifest.h"
#include "engine/asset/Material.h"
#include "engine/asset/Packer.h"
#include "engine/asset/Resources.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/TextAsset.h"
#include "engine/asset/Texture2D.h"
#include "engine/asset/Zip.h"
#include "engine/object/GameObject.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using namespace engine;
using assettest::Write;

namespace {

// Keeps the order of the input, since the tests compare the order of loading as well as the names.
std::vector<std::string> Names(const std::vector<TextAsset*>& assets) {
  std::vector<std::string> out;
  for (TextAsset* a : assets) out.push_back(a->name());
  return out;
}

// Packs a small source tree into a fresh output folder before each test, so a test may add files
// to out_ or unload bundles without touching another. Bundle a depends on b and b on c; scenes and
// Lua scripts go into bundles of their own.
class BundleTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    Write(src_ / "version.json", R"({"resVersion": 12})");
    // The names here are mixed on purpose: "A" ends up as a.ab and the dependency "C" below as
    // c.ab, so case and a missing extension are evened out by the packer.
    Write(src_ / "bundles/a/bundle.json", R"({"name":"A","dependencies":["b.ab"]})");
    Write(src_ / "bundles/a/z.txt", "zed");
    Write(src_ / "bundles/a/b.txt", "bee");
    Write(src_ / "bundles/a/m/c.txt", "sea");
    // The material, the atlas and the prefab below all refer to this picture as "icon", which lets
    // the tests check that they share one texture.
    Write(src_ / "bundles/a/icon.png", assettest::Png(4, 2, {0, 0, 255, 255}));
    Write(src_ / "bundles/a/mat.mat.json", R"({"shader":"UI/Default","textures":{"_MainTex":"icon"}})");
    Write(src_ / "bundles/a/atlas.atlas.json", R"({"texture":"icon","sprites":[{"name":"half","rect":[0,0,2,2]}]})");
    Write(src_ / "bundles/a/panel.prefab.json",
          R"({"name":"Panel","components":[{"type":"TextureHolder","fields":{"texture":{"asset":"icon"}}}]})");
    // No name is given, so the bundle takes that of its folder, b.ab. Folder c has no bundle.json
    // at all and is packed as c.ab in the same way.
    Write(src_ / "bundles/b/bundle.json", R"({"dependencies":["C"]})");
    Write(src_ / "bundles/b/shared.txt", "shared");
    Write(src_ / "bundles/c/x.txt", "x");
    // A slash in the name puts the bundle into a subfolder of the output: ui/scenes.ab.
    Write(src_ / "bundles/scenes/bundle.json", R"({"name":"ui/scenes"})");
    Write(src_ / "bundles/scenes/One.scene.json", R"({"objects":[{"name":"first"}]})");
    Write(src_ / "bundles/scenes/Two.scene.json", R"({"objects":[{"name":"second"},{"name":"third"}]})");
    Write(src_ / "lua/Main.lua", "require 'ui.login.LoginView'");
    Write(src_ / "lua/ui/login/LoginView.lua", "return {}");
    report_ = PackBundles(src_.path(), out_.path());
    // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
    // complete output.
    ASSERT_TRUE(report_.ok) << report_.error;
  }

  std::string Out(const std::string& name) const { return out_ / name; }

  testsupport::TempDir src_;
  testsupport::TempDir out_;
  PackReport report_;
};

TEST_F(BundleTest, PackWritesBundlesManifestAndVersionFile) {
  // The number comes from version.json in the source folder.
  EXPECT_EQ(report_.resVersion, 12);
  EXPECT_EQ(report_.files,
            (std::vector<std::string>{"Android", "a.ab", "b.ab", "c.ab", "lua.ab", "ui/scenes.ab", "Version.txt"}));
  std::string version = *fs::ReadText(Out("Version.txt"));
  ASSERT_EQ(version.back(), '\n');
  // The first newline is also the last character, so the whole file is one line.
  EXPECT_EQ(version.find('\n'), version.size() - 1);
  // With a start position of 0, rfind can match only at the very beginning, so this is a test of
  // the prefix. It compares text because the order of the members matters.
  EXPECT_EQ(version.rfind(R"({"resVersion":12,"fileList":{"Android":")", 0), 0u) << version;
  // The ordered variant keeps the members as they stand in the file; the plain json type would
  // sort them and hide a wrong order.
  auto json = nlohmann::ordered_json::parse(version);
  std::vector<std::string> listed;
  for (auto& [name, md5] : json["fileList"].items()) {
    listed.push_back(name);
    std::vector<uint8_t> bytes = assettest::Bytes(Out(name));
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(md5, Md5Hex(bytes.data(), bytes.size())) << name;
  }
  // Version.txt is missing from its own list, while the manifest bundle "Android" is in it.
  EXPECT_EQ(listed, (std::vector<std::string>{"Android", "a.ab", "b.ab", "c.ab", "lua.ab", "ui/scenes.ab"}));
  // The loop above uses Md5Hex for its expected values, so the function itself is checked here
  // against the known digest of "abc".
  EXPECT_EQ(Md5Hex("abc", 3), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(BundleTest, ManifestListsDependenciesDepthFirst) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(Out("Android"));
  ASSERT_NE(bundle, nullptr);
  auto* manifest = bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
  ASSERT_NE(manifest, nullptr);
  bundle->Unload(false);  // the manifest stays, as the loader keeps it
  // A Ref gives null once its object is destroyed, so this proves that the manifest outlived the
  // bundle before it is used further.
  ASSERT_NE(Ref<AssetBundleManifest>(manifest).get(), nullptr);
  EXPECT_EQ(manifest->GetAllAssetBundles(),
            (std::vector<std::string>{"a.ab", "b.ab", "c.ab", "lua.ab", "ui/scenes.ab"}));
  // a names only b; c.ab is reached through b. The direct list below stops at b.
  EXPECT_EQ(manifest->GetAllDependencies("a.ab"), (std::vector<std::string>{"b.ab", "c.ab"}));
  EXPECT_EQ(manifest->GetDirectDependencies("a.ab"), (std::vector<std::string>{"b.ab"}));
  EXPECT_TRUE(manifest->GetAllDependencies("c.ab").empty());
  // An unknown bundle gives an empty list, just like one without dependencies, so the result does
  // not tell the two apart.
  EXPECT_TRUE(manifest->GetAllDependencies("nope.ab").empty());
  EXPECT_EQ(manifest->GetAssetBundleHash("c.ab"), Md5Hex(assettest::Bytes(Out("c.ab")).data(),
                                                            assettest::Bytes(Out("c.ab")).size()));

  // Shared and circular dependencies: each name once, in the order first reached.
  auto* graph = New<AssetBundleManifest>(std::vector<AssetBundleManifest::Bundle>{
      {"a", {"b", "d"}, ""}, {"b", {"c"}, ""}, {"c", {}, ""}, {"d", {"c", "a", "e"}, ""}, {"e", {"b"}, ""}});
  // From a the walk goes to b and on to c, then to d, where c and a are already known, and last to
  // e. The bundle asked about is left out although d leads back to it.
  EXPECT_EQ(graph->GetAllDependencies("a"), (std::vector<std::string>{"b", "c", "d", "e"}));
  // From d the walk takes c first, then a, which brings in b, and then e.
  EXPECT_EQ(graph->GetAllDependencies("d"), (std::vector<std::string>{"c", "a", "b", "e"}));
}

TEST_F(BundleTest, AssetsLoadByNameAndKindInIndexOrder) {
  AssetBundle* a = AssetBundle::LoadFromFile(Out("a.ab"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->bundleName(), "a.ab");
  EXPECT_EQ(a->dependencies(), (std::vector<std::string>{"b.ab"}));
  // The index is sorted by path, so m/c.txt comes before mat.mat.json because '/' sorts before
  // 'a'. The bundle.json is a setting for the packer and not an asset.
  EXPECT_EQ(a->GetAllAssetNames(),
            (std::vector<std::string>{"assets/atlas.atlas.json", "assets/b.txt", "assets/icon.png", "assets/m/c.txt",
                                      "assets/mat.mat.json", "assets/panel.prefab.json", "assets/z.txt"}));
  // The name of an asset is its file name without folder and extension: m/c.txt is "c". The JSON
  // assets have kinds of their own and are not returned as text.
  EXPECT_EQ(Names(a->LoadAllAssets<TextAsset>()), (std::vector<std::string>{"b", "c", "z"}));
  EXPECT_EQ(a->LoadAllAssets().size(), 7u);

  auto* icon = a->LoadAsset<Texture2D>("icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width(), 4);
  // Case, extension and full path make no difference, and each spelling gives the same object, not
  // another copy.
  for (const char* name : {"ICON", "icon.png", "assets/icon.png"}) EXPECT_EQ(a->LoadAsset<Texture2D>(name), icon) << name;
  // The name exists but with another kind, so the result is null.
  EXPECT_EQ(a->LoadAsset<TextAsset>("icon"), nullptr);
  // Part of the path is enough to find an asset in a subfolder.
  EXPECT_EQ(a->LoadAsset<TextAsset>("m/c")->text(), "sea");
  // One picture can be loaded as a texture and as a sprite, and the sprite uses the texture
  // already loaded.
  EXPECT_EQ(a->LoadAsset<Sprite>("icon")->texture(), icon);
  EXPECT_EQ(a->LoadAsset<Material>("mat")->mainTexture(), icon);
  EXPECT_EQ(a->LoadAsset<SpriteAtlas>("atlas")->GetSprite("half")->texture(), icon);
  EXPECT_EQ(a->LoadAsset("nothing"), nullptr);

  // A prefab's asset references resolve in its bundle.
  auto* prefab = a->LoadAsset<Prefab>("panel");
  ASSERT_NE(prefab, nullptr);
  // The component's field holds {"asset": "icon"}; the instance must end up with the very texture
  // loaded above.
  GameObject* go = prefab->Instantiate();
  ASSERT_NE(go, nullptr);
  ASSERT_NE(go->GetComponent<assettest::TextureHolder>(), nullptr);
  EXPECT_EQ(go->GetComponent<assettest::TextureHolder>()->texture.get(), icon);

  AssetBundle* lua = AssetBundle::LoadFromFile(Out("lua.ab"));
  ASSERT_NE(lua, nullptr);
  std::vector<TextAsset*> scripts = lua->LoadAllAssets<TextAsset>();
  // Scripts are ordered by path but named by file alone: ui/login/LoginView.lua is "LoginView".
  // This is why the packer refuses two scripts with the same file name.
  EXPECT_EQ(Names(scripts), (std::vector<std::string>{"Main", "LoginView"}));
  EXPECT_EQ(scripts[1]->text(), "return {}");
  // Loaded bundles are listed in the order in which they were loaded.
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), (std::vector<AssetBundle*>{a, lua}));
}

TEST_F(BundleTest, ASecondCopyOfALoadedBundleFails) {
  AssetBundle* first = AssetBundle::LoadFromFile(Out("c.ab"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AssetBundle::LoadFromFile(Out("c.ab")), nullptr);
  EXPECT_TRUE(log().Has(LogLevel::Error, "The AssetBundle '" + Out("c.ab") +
                                             "' can't be loaded because another AssetBundle with the same files is "
                                             "already loaded."));
  // The copy is recognised although it comes from memory and has no path; the message then says
  // 'Memory' where the path would be.
  EXPECT_EQ(AssetBundle::LoadFromMemory(assettest::Bytes(Out("c.ab"))), nullptr);
  EXPECT_TRUE(log().Has(LogLevel::Error,
                        "The AssetBundle 'Memory' can't be loaded because another AssetBundle with the same files is "
                        "already loaded."));
  // Unloading makes room for the same content again, so the next load succeeds.
  first->Unload(true);
  AssetBundle* again = AssetBundle::LoadFromMemory(assettest::Bytes(Out("c.ab")));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->LoadAsset<TextAsset>("x")->text(), "x");
}

TEST_F(BundleTest, UnloadTrueDestroysLoadedObjectsAndFalseLeavesThem) {
  AssetBundle* a = AssetBundle::LoadFromFile(Out("a.ab"));
  ASSERT_NE(a, nullptr);
  // The Refs turn false when their objects are destroyed, which lets the test ask about them after
  // Unload, when the raw pointer must no longer be used.
  Ref<AssetBundle> bundle(a);
  Ref<TextAsset> text(a->LoadAsset<TextAsset>("z"));
  Ref<Texture2D> icon(a->LoadAsset<Texture2D>("icon"));
  Ref<Sprite> sprite(a->LoadAsset<SpriteAtlas>("atlas")->GetSprite("half"));
  // Everything obtained through the bundle goes with it, including the sprite that came from the
  // atlas, and the bundle object itself.
  a->Unload(true);
  EXPECT_FALSE(bundle);
  EXPECT_FALSE(text || icon || sprite);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());

  a = AssetBundle::LoadFromFile(Out("a.ab"));
  ASSERT_NE(a, nullptr);
  text = a->LoadAsset<TextAsset>("z");
  icon = a->LoadAsset<Texture2D>("icon");
  // Only the bundle goes this time; the text and the texture stay usable.
  a->Unload(false);
  ASSERT_TRUE(text && icon);
  EXPECT_EQ(text->text(), "zed");
  // Loaded again, the bundle makes new copies; the old ones belong to nobody until
  // UnloadUnusedAssets finds them unused.
  a = AssetBundle::LoadFromFile(Out("a.ab"));
  ASSERT_NE(a, nullptr);
  // The old text is still alive here, so a different address proves a second copy.
  EXPECT_NE(a->LoadAsset<TextAsset>("z"), text.get());
  // Hold marks the texture as used. The text has only a Ref in this test, which does not count as
  // use, so the cleanup destroys the text and spares the texture.
  Resources::Hold(icon.get());
  Resources::UnloadUnusedAssets();
  EXPECT_FALSE(text);
  EXPECT_TRUE(icon);
  // Gives back the Hold above.
  Resources::Release(icon.get());
}

TEST_F(BundleTest, SceneBundlesRegisterTheirScenesWhileLoaded) {
  AssetBundle* scenes = AssetBundle::LoadFromFile(Out("ui/scenes.ab"));
  ASSERT_NE(scenes, nullptr);
  EXPECT_TRUE(scenes->isStreamedSceneAssetBundle());
  // A scene path is made of "Assets/", the bundle name without its extension and the file name.
  // Scenes are not listed among the assets.
  EXPECT_EQ(scenes->GetAllScenePaths(),
            (std::vector<std::string>{"Assets/ui/scenes/One.scene.json", "Assets/ui/scenes/Two.scene.json"}));
  EXPECT_TRUE(scenes->GetAllAssetNames().empty());
  EXPECT_TRUE(SceneManager::CanLoad("One"));
  // A scene can be loaded by its full path or, as with "One" below, by its short name.
  Scene two = SceneManager::LoadScene("Assets/ui/scenes/Two.scene.json");
  ASSERT_TRUE(two.IsValid());
  EXPECT_EQ(two.rootCount(), 2);
  EXPECT_NE(GameObject::Find("third"), nullptr);
  // Additive leaves scene Two loaded beside this one.
  Scene one = SceneManager::LoadScene("One", LoadSceneMode::Additive);
  ASSERT_TRUE(one.IsValid());
  EXPECT_NE(GameObject::Find("first"), nullptr);

  // Unloading takes the scene names away again, so neither form of the name can be loaded any
  // more.
  scenes->Unload(false);
  EXPECT_FALSE(SceneManager::CanLoad("One"));
  EXPECT_FALSE(SceneManager::CanLoad("Assets/ui/scenes/Two.scene.json"));
  EXPECT_NE(GameObject::Find("first"), nullptr);  // loaded scenes stay
}

TEST_F(BundleTest, AsyncLoadsCompleteInALaterFrame) {
  auto request = AssetBundle::LoadFromFileAsync(Out("b.ab"));
  // The request does no visible work before the next Step: it is not done, and no bundle is listed
  // as loaded.
  EXPECT_FALSE(request->isDone());
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  Step();
  ASSERT_TRUE(request->isDone());
  AssetBundle* b = request->assetBundle();
  ASSERT_NE(b, nullptr);
  auto assets = b->LoadAssetAsync("shared", AssetKind::TextAsset);
  EXPECT_FALSE(assets->isDone());
  Step();
  ASSERT_TRUE(assets->isDone());
  // asset() returns the general type, so the cast also checks that the requested kind was made.
  ASSERT_NE(dynamic_cast<TextAsset*>(assets->asset()), nullptr);
  EXPECT_EQ(dynamic_cast<TextAsset*>(assets->asset())->text(), "shared");

  auto missing = AssetBundle::LoadFromFileAsync(Out("missing.ab"));
  Step();
  // A missing file still completes the request, with a null bundle, so code waiting for it does
  // not hang.
  EXPECT_TRUE(missing->isDone());
  EXPECT_EQ(missing->assetBundle(), nullptr);
}

// Builds a zip in memory from names and texts, so a test can make bundles that PackBundles would
// never write.
std::vector<uint8_t> Archive(std::vector<std::pair<std::string, std::string>> entries) {
  zip::Writer writer;
  for (auto& [name, text] : entries) writer.Add(name, std::vector<uint8_t>(text.begin(), text.end()), true);
  return writer.Finish();
}

TEST_F(BundleTest, DamagedBundleFilesFailWithTheReason) {
  // A valid index for a single text asset. It serves both the case whose entry is missing and the
  // damaged data at the end.
  const std::string index = R"({"name":"t.ab","assets":[{"name":"t","kind":"TextAsset","entry":"t.txt"}]})";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::string text = "just some text, not an archive";
  const Case cases[] = {
      {"not a zip", std::vector<uint8_t>(text.begin(), text.end()), "Not a zip archive"},
      {"empty file", {}, "cannot load"},
      {"zip without index", Archive({{"t.txt", "t"}}), "has no index (index.json)"},
      {"index not JSON", Archive({{"index.json", "{nope"}, {"t.txt", "t"}}), "index is not valid JSON"},
      {"index without name", Archive({{"index.json", R"({"assets":[]})"}}), "index needs a text \"name\""},
      {"index naming a missing entry", Archive({{"index.json", index}}),
       "the index names entry 't.txt' (asset 't'), which is missing"},
      {"unknown kind", Archive({{"index.json", R"({"name":"t","assets":[{"name":"t","kind":"Mesh","entry":"t"}]})"}}),
       "unknown kind \"Mesh\""},
      {"one asset name twice",
       Archive({{"index.json", R"({"name":"t","assets":[{"name":"t","kind":"TextAsset","entry":"t.txt"},)"
                               R"({"name":"t","kind":"TextAsset","entry":"u.txt"}]})"},
                {"t.txt", "t"}, {"u.txt", "u"}}),
       "index lists the asset \"t\" twice"},
      {"one scene name twice",
       Archive({{"index.json", R"({"name":"t","scenes":[{"name":"S","entry":"a"},{"name":"S","entry":"b"}]})"},
                {"a", "{}"}, {"b", "{}"}}),
       "index lists the scene \"S\" twice"},
      {"member of the wrong kind",
       Archive({{"index.json", R"({"name":"t","assets":[{"name":5,"kind":"TextAsset","entry":"t.txt"}]})"},
                {"t.txt", "t"}}),
       "index: assets[0].name: expected a string, got the number 5"},
      {"index not an object", Archive({{"index.json", "[]"}}), "index is not a JSON object"},
      {"newer format", Archive({{"index.json", R"({"format":2,"name":"t"})"}}), "unsupported format 2"},
      {"format zero", Archive({{"index.json", R"({"format":0,"name":"t"})"}}), "unsupported format 0"},
      {"format as text", Archive({{"index.json", R"({"format":"1","name":"t"})"}}), "unsupported format \"1\""},
      {"index nested 100000 levels deep",
       Archive({{"index.json", R"({"name":"t","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}"}}),
       "index is not valid JSON: nested too deeply"},
  };
  // The number gives each case a path of its own, which the expected message repeats.
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = out_ / ("damaged" + std::to_string(i++) + ".ab");
    Write(path, c.bytes);
    // Cleared for each case, so that a reason logged by an earlier one cannot satisfy the checks
    // below.
    log().Clear();
    EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "AssetBundle: cannot load '" + path + "': "));
    EXPECT_TRUE(log().Contains(LogLevel::Error, c.reason)) << (log().Lines().empty() ? "" : log().Lines()[0].text);
    // The same bytes must be refused from memory as well as from a file.
    EXPECT_EQ(AssetBundle::LoadFromMemory(c.bytes), nullptr);
  }
  EXPECT_EQ(AssetBundle::LoadFromFile(out_ / "none.ab"), nullptr);
  // No failed load may leave a bundle registered.
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());

  // Damaged compressed data shows when the asset is loaded.
  std::string body;
  // The text is long, about 7800 characters, so that its entry takes up the middle of the archive.
  // It starts with 0,919,838, and repeats after 1000 numbers.
  for (int n = 0; n < 2000; ++n) body += std::to_string(n * 7919 % 1000) + ",";
  std::vector<uint8_t> bytes = Archive({{"index.json", index}, {"t.txt", body}});
  // Changes 16 bytes in the middle, inside the data of t.txt. The index entry at the front and the
  // zip directory at the end stay whole, so the bundle itself still opens.
  for (size_t k = bytes.size() / 2; k < bytes.size() / 2 + 16; ++k) bytes[k] ^= 0xA5;
  AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
  ASSERT_NE(bundle, nullptr);
  log().Clear();
  // The damage is noticed when the entry is read, and the load gives null with a logged reason.
  EXPECT_EQ(bundle->LoadAsset("t"), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "cannot load asset 't.txt': entry 't.txt' is damaged"));
}

// Packs the same source into another folder and compares byte by byte. Anything in the output that
// depends on the time or on the target folder would break this, and with it the hashes in
// Version.txt.
TEST_F(BundleTest, PackingTwiceGivesTheSameBytes) {
  testsupport::TempDir again;
  PackReport second = PackBundles(src_.path(), again.path());
  ASSERT_TRUE(second.ok) << second.error;
  // Compared first and fatally, since the loop below goes by the names of the first pack alone.
  ASSERT_EQ(second.files, report_.files);
  for (const std::string& file : report_.files) {
    EXPECT_EQ(assettest::Bytes(again / file), assettest::Bytes(Out(file))) << file;
  }
}

TEST_F(BundleTest, SourceErrorsStopThePackBeforeWriting) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* reason;
  };
  // Names are evened out before they are compared: in folder a the dependency "A.ab" is the bundle
  // itself, and "x" and "X.ab" are the same bundle. The broken picture starts with a correct PNG
  // signature, so it has to be decoded to be found out.
  const Case cases[] = {
      {"cycle",
       {{"bundles/a/bundle.json", R"({"dependencies":["b"]})"}, {"bundles/b/bundle.json", R"({"dependencies":["a"]})"}},
       "dependency cycle: a.ab -> b.ab -> a.ab"},
      {"unknown dependency", {{"bundles/a/bundle.json", R"({"dependencies":["ghost"]})"}}, "unknown dependency \"ghost.ab\""},
      {"self dependency", {{"bundles/a/bundle.json", R"({"dependencies":["A.ab"]})"}}, "depends on itself"},
      {"two scripts of one name", {{"lua/a/Login.lua", "1"}, {"lua/b/Login.lua", "2"}},
       "the scripts 'a/Login.lua' and 'b/Login.lua' have the same name \"Login\""},
      {"broken picture", {{"bundles/a/icon.png", "\x89PNG\r\n\x1a\nbroken"}}, "'icon.png' is not a usable picture"},
      {"unknown file type", {{"bundles/a/model.fbx", "?"}}, "'model.fbx' is of no asset type"},
      {"name leaving the output", {{"bundles/a/bundle.json", R"({"name":"../up"})"}}, "invalid bundle name \"../up\""},
      {"two folders one name", {{"bundles/a/bundle.json", R"({"name":"x"})"}, {"bundles/b/bundle.json", R"({"name":"X.ab"})"}},
       "already makes the bundle \"x.ab\""},
      {"bad version file", {{"version.json", R"({"resVersion":"7"})"}}, "needs an integer \"resVersion\""},
      {"bad prefab JSON", {{"bundles/a/p.prefab.json", "{"}}, "'p.prefab.json' is not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New folders for each case, because the output has to be empty before the pack for the last
    // check to mean anything.
    testsupport::TempDir src, out;
    for (auto& [path, text] : c.files) Write(src / path, text);
    PackReport report = PackBundles(src.path(), out.path());
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.error.find(c.reason), std::string::npos) << report.error;
    // A failed pack leaves nothing behind, not even the bundles that had no error.
    EXPECT_TRUE(fs::List(out.path()).empty());
  }
  // A source folder that does not exist is an error too, not an empty pack.
  EXPECT_FALSE(PackBundles(src_ / "missing", out_.path()).ok);
}

}  // namespace
