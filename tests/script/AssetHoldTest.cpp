// Assets a script can reach stay loaded through UnloadUnusedAssets, as with any other owner.
#include <gtest/gtest.h>

#include "engine/asset/Resources.h"
#include "engine/asset/Texture2D.h"
#include "engine/object/GameObject.h"
#include "engine/io/Files.h"
#include "engine/register_lua.h"
#include "script/Bindings.h"
#include "script/Lua.h"
#include "tests/support/Harness.h"

namespace {

// The tests put an asset within a script's reach and watch whether UnloadUnusedAssets drops it. A
// PNG is written to the harness's packaged resources, loaded, and passed to Lua. The C++ Ref is
// just a probe: it does not keep the asset loaded, and it turns false once the asset is gone. A
// hold begins when the script receives the object and ends when Lua collects it or the state
// closes. The last test replaces the asset hold with counters to show how classes inherit the
// hook.
TEST(AssetHold, AScriptReferenceKeepsALoadedAssetUntilItIsCollected) {
  testsupport::Harness h;
  auto* picture = engine::New<engine::Texture2D>(2, 2);
  std::vector<uint8_t> png = picture->EncodeToPNG();
  engine::Object::DestroyImmediate(picture);
  engine::fs::CreateDirectories(h.packaged() + "/Resources/ui");
  engine::fs::WriteBytes(h.packaged() + "/Resources/ui/icon.png", png.data(), png.size());

  script::State state;
  engine::InstallEngine();
  engine::RegisterEngineLua(state);
  // The name omits both the Resources folder and the extension, so "ui/icon" finds
  // Resources/ui/icon.png.
  engine::Ref<engine::Texture2D> icon(engine::Resources::Load<engine::Texture2D>("ui/icon"));
  ASSERT_TRUE(icon);
  script::SetGlobal(state, "icon", icon.get());

  engine::Resources::UnloadUnusedAssets();
  EXPECT_TRUE(icon) << "held by the script";
  EXPECT_EQ(script::Eval<int>(state, "return icon.width"), 2);

  // Clearing the global merely makes the value collectable; the forced collections make the
  // release happen before the next check.
  state.DoString("icon = nil collectgarbage() collectgarbage()");
  engine::Resources::UnloadUnusedAssets();
  EXPECT_FALSE(icon) << "released once the script lets go";
}

TEST(AssetHold, ClosingTheEnvironmentReleasesWhatItHeld) {
  testsupport::Harness h;
  auto* picture = engine::New<engine::Texture2D>(2, 2);
  std::vector<uint8_t> png = picture->EncodeToPNG();
  engine::Object::DestroyImmediate(picture);
  engine::fs::CreateDirectories(h.packaged() + "/Resources");
  engine::fs::WriteBytes(h.packaged() + "/Resources/bg.png", png.data(), png.size());

  engine::Ref<engine::Texture2D> bg(engine::Resources::Load<engine::Texture2D>("bg"));
  {
    script::State state;
    engine::InstallEngine();
    engine::RegisterEngineLua(state);
    script::SetGlobal(state, "bg", bg.get());
    EXPECT_EQ(engine::Resources::holdCount(bg.get()), 1);
  }
  // Checked before unloading, so it shows that closing the state alone gave the hold back.
  EXPECT_EQ(engine::Resources::holdCount(bg.get()), 0);
  engine::Resources::UnloadUnusedAssets();
  EXPECT_FALSE(bg);
}

// The hold is a hook of the class: classes without one (and their objects) are never held.
struct Gadget : engine::Object {};
// Registered without a hook of its own, so a hold on it must come from Gadget.
struct Widget : Gadget {};
int held = 0;
int released = 0;

TEST(AssetHold, TheHoldIsAHookTheClassSetsAndItsDerivedClassesInherit) {
  testsupport::Harness h;
  script::State state;
  engine::InstallEngine();
  engine::RegisterEngineLua(state);
  script::Class<Gadget>(state, "Gadget")
      .Base<engine::Object>()
      .HoldWhileReferenced([](engine::Object*) { ++held; }, [](engine::Object*) { ++released; });
  script::Class<Widget>(state, "Widget").Base<Gadget>();
  auto* widget = engine::New<Widget>();
  // Passed as a plain Object pointer, so the hook has to be found through the object's actual
  // class.
  script::SetGlobal(state, "w", static_cast<engine::Object*>(widget));
  EXPECT_EQ(held, 1);
  EXPECT_EQ(script::Eval<std::string>(state, "return tostring(Widget)"), "Widget");
  state.DoString("w = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(released, 1);
  // A scene object is never held, whatever holds assets.
  auto* go = engine::GameObject::Create("scene object");
  script::SetGlobal(state, "go", go);
  EXPECT_EQ(engine::Resources::holdCount(go), 0);
  // Releasing the hold did not destroy the object, so the test does.
  engine::Object::DestroyImmediate(widget);
}

}  // namespace
