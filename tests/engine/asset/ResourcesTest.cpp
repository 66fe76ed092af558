// Resources: the built-in store in "<packaged>/Resources", its cache and UnloadUnusedAssets.
#include <gtest/gtest.h>

#include "AssetFiles.h"
#include "engine/asset/AudioClip.h"
#include "engine/asset/Material.h"
#include "engine/asset/Resources.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/TextAsset.h"
#include "engine/asset/Texture2D.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"
#include "tests/support/Harness.h"

using namespace engine;
using assettest::TextureHolder;
using assettest::Write;

// The prefab text further down names its component type "TextureHolder", so the class has to be
// registered under that name before a scene object can be built from it.
ENGINE_COMPONENT(assettest::TextureHolder);

namespace {

class ResourcesTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // Takes a path as it stands on disk, extension included, whereas Resources::Load is given the
  // same path without the extension.
  std::string R(const std::string& path) const { return packaged() + "/Resources/" + path; }
};

// Files are written before the first load, and each later load is compared by pointer, so a second
// decode of the same picture would show as a different address.
TEST_F(ResourcesTest, LoadsByPathWithoutExtensionAndCaches) {
  Write(R("ui/icon.png"), assettest::Png(2, 3, {255, 0, 0, 255}));
  Write(R("ui/notes.txt"), "\xEF\xBB\xBFhello");

  auto* icon = Resources::Load<Texture2D>("ui/icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->name(), "icon");
  EXPECT_EQ(icon->width(), 2);
  EXPECT_EQ(icon->height(), 3);
  // The same object must come back whether it is asked for by its own type, by the base type
  // Texture or with no type at all, so one file has one texture however it is reached.
  EXPECT_EQ(Resources::Load<Texture2D>("ui/icon"), icon);
  EXPECT_EQ(Resources::Load<Texture>("ui/icon"), icon);
  EXPECT_EQ(Resources::Load("UI/Icon"), icon);  // letter case is ignored when nothing matches exactly
  // A plain picture also loads as a sprite that covers all of it, here 2 x 3 pixels, and that
  // shares the texture already loaded instead of decoding a second one.
  Sprite* sprite = Resources::Load<Sprite>("ui/icon");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture(), icon);
  EXPECT_EQ(sprite->rect(), Rect(0, 0, 2, 3));
  EXPECT_EQ(Resources::Load<TextAsset>("ui/icon"), nullptr);  // no text asset of that name

  auto* notes = Resources::Load<TextAsset>("ui/notes");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->text(), "hello");
  // The file holds 3 bytes of UTF-8 byte order mark and 5 letters: text() drops the mark, bytes()
  // keeps all 8.
  EXPECT_EQ(notes->bytes().size(), 8u);

  // Missing assets and paths that leave the store find nothing, silently.
  Write(packaged() + "/secret.txt", "no");
  // "../secret" has a real file behind it and "ui//icon" or "ui/./icon" would reach the icon on
  // most file systems, so a null here shows that the path itself was refused and not just that no
  // file was found.
  for (const char* path : {"ui/missing", "../secret", "/ui/icon", "ui/./icon", "ui//icon", "ui\\icon", "", "ui/"})
    EXPECT_EQ(Resources::Load(path), nullptr) << path;
  EXPECT_EQ(log().Count(LogLevel::Error), 0u);
}

TEST_F(ResourcesTest, LoadAllWalksTheFolderInSortedOrder) {
  // b is written before a, so the order expected below can't come from the order of creation.
  Write(R("texts/b.txt"), "b");
  Write(R("texts/a.txt"), "a");
  Write(R("texts/sub/c.json"), "{}");
  Write(R("texts/z.png"), assettest::Png(1, 1, {0, 0, 0, 255}));
  Write(R("texts/readme.md"), "not an asset type");
  Write(R("other/d.txt"), "d");

  std::vector<std::string> names;
  // The walk goes down into texts/sub and so finds c. The picture z is passed over because of its
  // type, and readme.md because its extension belongs to no asset.
  for (TextAsset* t : Resources::LoadAll<TextAsset>("texts")) names.push_back(t->name());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
  // Without a type the picture counts too: a, b, c and z.
  EXPECT_EQ(Resources::LoadAll("texts").size(), 4u);
  // An empty folder name is valid here although Load refuses an empty path. The four are a, b, c
  // and d, which holds only while the store contains nothing but this test's files.
  EXPECT_EQ(Resources::LoadAll<TextAsset>("").size(), 4u);  // the whole store
  EXPECT_TRUE(Resources::LoadAll("missing").empty());
  EXPECT_TRUE(Resources::LoadAll("../").empty());
}

TEST_F(ResourcesTest, MaterialsAtlasesAudioAndPrefabsFindTheirTextures) {
  Write(R("ui/icon.png"), assettest::Png(8, 4, {0, 255, 0, 255}));
  // The material names its texture "icon", relative to its own folder, while the atlas and the
  // prefab give the store path "ui/icon". Both forms must end at the same cached object, which the
  // pointer comparisons with icon check.
  Write(R("ui/glow.mat.json"),
        R"({"shader":"UI/Glow","renderQueue":3100,"textures":{"_MainTex":"icon"},"floats":{"_Radius":1.5},)"
        R"("colors":{"_Color":[1,0,0]},"vectors":{"_Tiling":{"x":2,"y":3}},"keywords":["GLOW"]})");
  Write(R("ui/icons.atlas.json"),
        R"({"texture":"ui/icon","sprites":[{"name":"left","rect":[0,0,4,4]},{"name":"right","rect":[4,0,4,4],"pivot":[0,0]}]})");
  // A material without a shader, which has to fail as a whole rather than load with a default.
  Write(R("ui/broken.mat.json"), R"({"textures":{}})");
  Write(R("ui/panel.prefab.json"),
        R"({"name":"Panel","components":[{"type":"TextureHolder","fields":{"texture":{"asset":"ui/icon"}}}]})");

  auto* icon = Resources::Load<Texture2D>("ui/icon");
  auto* glow = Resources::Load<Material>("ui/glow");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->shaderName(), "UI/Glow");
  EXPECT_EQ(glow->renderQueue(), 3100);
  EXPECT_EQ(glow->mainTexture(), icon);
  EXPECT_EQ(glow->GetFloat("_Radius"), 1.5f);
  // The file gives three numbers for the colour, and the alpha left out becomes 1. In a vector the
  // members left out become 0, as _Tiling shows on the next line.
  EXPECT_EQ(glow->color(), Color(1, 0, 0, 1));
  EXPECT_EQ(glow->GetVector("_Tiling"), Vector4(2, 3, 0, 0));
  EXPECT_TRUE(glow->IsKeywordEnabled("GLOW"));

  auto* atlas = Resources::Load<SpriteAtlas>("ui/icons");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->spriteCount(), 2);
  Sprite* right = atlas->GetSprite("right");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->texture(), icon);
  EXPECT_EQ(right->rect(), Rect(4, 0, 4, 4));
  EXPECT_EQ(right->pivot(), Vector2(0, 0));
  // No pivot is given for "left", so it sits in the centre, counted in pixels from the sprite's
  // own corner: half of 4 x 4 is (2, 2).
  EXPECT_EQ(atlas->GetSprite("left")->pivot(), Vector2(2, 2));
  EXPECT_EQ(atlas->GetSprite("none"), nullptr);

  EXPECT_EQ(Resources::Load<Material>("ui/broken"), nullptr);
  // The message gives the file name with its extension, though the caller asked for "ui/broken".
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Resources: cannot load 'ui/broken.mat.json'"));

  auto* prefab = Resources::Load<Prefab>("ui/panel");
  ASSERT_NE(prefab, nullptr);
  // InstantiateObject returns the base type, so the cast also checks that a prefab yields a game
  // object.
  auto* go = dynamic_cast<GameObject*>(Object::InstantiateObject(prefab, nullptr));
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name(), "Panel(Clone)");
  ASSERT_NE(go->GetComponent<TextureHolder>(), nullptr);
  // The component's texture field was only an asset path in the file; it must point to the texture
  // loaded above and not to a copy.
  EXPECT_EQ(go->GetComponent<TextureHolder>()->texture.get(), icon);
}

// Each case has one mistake, and the log must name the member at fault by its path, such as
// "colors._C.r", or the sprite by its index counted from 0.
TEST_F(ResourcesTest, DescriptionMistakesFailTheAssetNamingTheMember) {
  Write(R("icon.png"), assettest::Png(8, 4, {0, 255, 0, 255}));
  struct Case {
    const char* file;
    const char* text;
    const char* reason;
  };
  // The atlas cases use icon.png, 8 x 4 pixels. In a5 the rectangle starts at x 4 and is 8 wide,
  // so it ends at 12, beyond the texture's width of 8.
  const Case cases[] = {
      {"m1.mat.json", R"({"shader":"S","floats":{"_R":"x"}})", "floats._R: expected a number, got string"},
      {"m2.mat.json", R"({"shader":"S","renderQueue":1.5})", "renderQueue: expected an integer, got the number 1.5"},
      {"m3.mat.json", R"({"shader":"S","colors":{"_C":{"r":"red"}}})", "colors._C.r: expected a number, got string"},
      {"m4.mat.json", R"({"shader":7})", "shader: expected a string, got the number 7"},
      {"m5.mat.json", R"({"shader":"S","keywords":"GLOW"})", "keywords: expected an array, got string"},
      {"a1.atlas.json", R"({"texture":"icon","sprites":[{"name":"a"},{"rect":[0,0,1,1]}]})",
       "sprite 1 needs a text \"name\""},
      {"a2.atlas.json", R"({"texture":"icon","sprites":[{"name":"a","pixelsPerUnit":0}]})",
       "sprite 0 (a): \"pixelsPerUnit\" must be a positive number"},
      {"a3.atlas.json", R"({"texture":"icon","sprites":[{"name":"a","pivot":[1,2,3,4,5]}]})",
       "sprites[0].pivot: expected 1 to 4 numbers, got 5"},
      {"a4.atlas.json", R"({"texture":"icon","sprites":[{"name":"a","rect":{"x":0,"y":0,"z":1,"w":1}}]})",
       "\"rect\" must be [x, y, width, height]"},
      {"a5.atlas.json", R"({"texture":"icon","sprites":[{"name":"a","rect":[4,0,8,4]}]})",
       "rectangle (x:4.00, y:0.00, width:8.00, height:4.00) lies outside texture 'icon'"},
      {"a6.atlas.json", R"({"sprites":[{"name":"a"}]})", "sprite 0 (a) has no texture"},
      {"a7.atlas.json", R"({"texture":"icon"})", "an atlas needs a list \"sprites\""},
  };
  for (const Case& c : cases) Write(R(c.file), c.text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Without this, a reason logged by an earlier case could satisfy the check of a later one.
    log().Clear();
    std::string name(c.file);
    // Cutting at the first dot removes the whole double extension: "m1.mat.json" becomes "m1".
    EXPECT_EQ(Resources::Load(name.substr(0, name.find('.'))), nullptr);
    EXPECT_TRUE(log().Contains(LogLevel::Error, c.reason)) << (log().Lines().empty() ? "" : log().Lines()[0].text);
  }
}

// The assets are kept alive in different ways: b by a component in the scene, m and sprite by a
// hold, c and d only through m and sprite, and a by nothing.
TEST_F(ResourcesTest, UnloadUnusedAssetsKeepsHeldAndReferencedAssets) {
  for (const char* name : {"a", "b", "c", "d"}) Write(R(std::string(name) + ".png"), assettest::Png(1, 1, {1, 2, 3, 4}));
  Write(R("m.mat.json"), R"({"shader":"S","textures":{"_MainTex":"c"}})");
  // These Refs only observe. A Ref turns false once its object is destroyed and does not keep it
  // alive, or a could never be unloaded below.
  Ref<Texture2D> a(Resources::Load<Texture2D>("a"));
  Ref<Texture2D> b(Resources::Load<Texture2D>("b"));
  Ref<Material> m(Resources::Load<Material>("m"));
  Ref<Texture2D> c(Resources::Load<Texture2D>("c"));
  Ref<Sprite> sprite(Resources::Load<Sprite>("d"));
  Ref<Texture2D> d(Resources::Load<Texture2D>("d"));
  // Created in code and not loaded from the store, so neither sweep may destroy it even though
  // nothing refers to it.
  Ref<Texture2D> made(New<Texture2D>(1, 1));
  ASSERT_TRUE(a && b && m && c && sprite && d);

  GameObject* holder = GameObject::Create("holder");
  holder->AddComponent<TextureHolder>()->texture = b;  // referenced from the scene
  Resources::Hold(m.get());                            // held: keeps its texture too
  Resources::Hold(sprite.get());                       // keeps its texture
  auto op = Resources::UnloadUnusedAssets();
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(a);
  EXPECT_TRUE(b && m && c && sprite && d && made);

  // A destroyed asset is loaded afresh.
  Texture2D* again = Resources::Load<Texture2D>("a");
  ASSERT_NE(again, nullptr);
  // The new object takes the old one's place in the cache, so the next load finds it again.
  EXPECT_EQ(Resources::Load<Texture2D>("a"), again);

  Resources::Release(m.get());
  Resources::Release(sprite.get());
  // One Release undoes one Hold, and at zero the asset no longer counts as held.
  EXPECT_EQ(Resources::holdCount(m.get()), 0);
  // The holder has to be gone before the sweep on the next line, since its component is what still
  // refers to b.
  Object::DestroyImmediate(holder);
  Resources::UnloadUnusedAssets();
  // With the holds and the holder gone, c and d lose their protection along with m and sprite, in
  // a single sweep.
  EXPECT_FALSE(b || m || c || sprite || d);
  EXPECT_TRUE(made);
}

TEST_F(ResourcesTest, LoadAsyncCompletesInALaterFrame) {
  Write(R("sound.wav"), std::vector<uint8_t>{'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                             16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0,
                                             2, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 0, 0x40, 0, 0xC0});
  auto request = Resources::LoadAsync("sound", AssetKind::AudioClip);
  // The request must not be done before a frame has passed, even for a tiny file, so callers can
  // rely on having time to attach to it.
  EXPECT_FALSE(request->isDone());
  Step();
  ASSERT_TRUE(request->isDone());
  auto* clip = dynamic_cast<AudioClip*>(request->asset());
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples(), 2);
  EXPECT_EQ(clip->frequency(), 8000);
  // 16-bit samples are scaled by 32768: 0x4000 is 16384, which gives 0.5, and 0xC000 is -16384,
  // which gives -0.5.
  EXPECT_EQ(clip->data(), (std::vector<float>{0.5f, -0.5f}));
}

}  // namespace
