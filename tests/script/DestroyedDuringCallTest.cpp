// Objects destroyed by a finalizer while a bound call converts its arguments or pushes its results:
// the call raises "object has been destroyed" and never reaches freed memory (the sanitizer build
// turns any such access into a failure).
//
// `Collect` makes the timing deterministic: converting or pushing one runs a full collection, so
// the finalizers of garbage left by the script run exactly there.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/register_lua.h"
#include "script/Lua.h"
#include "tests/script/ScriptTesting.h"
#include "tests/support/Harness.h"

namespace {

struct Collect {};

}  // namespace

template <>
struct script::Convert<Collect> {
  static void Push(lua_State* L, const Collect&) {
    lua_gc(L, LUA_GCCOLLECT);
    lua_pushnil(L);
  }
  static Collect From(lua_State* L, int) {
    lua_gc(L, LUA_GCCOLLECT);
    return {};
  }
  static int Is(lua_State*, int) { return script::kConvertible; }
};

namespace {

using engine::GameObject;

class Keeper : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "Keeper"; }
  Collect slot;
  std::vector<std::string> items = {"one", "two", "three"};
};

class DestroyedDuringCallTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    engine::ComponentRegistry::Register<Keeper>("Keeper");
    engine::InstallEngine();
    engine::RegisterEngineLua(s);
    script::Class<Keeper>(s, "Keeper")
        .Base<engine::MonoBehaviour>()
        .Field("slot", &Keeper::slot)
        .Property("count", [](const Keeper& k) { return k.items.size(); }, [](Keeper& k, Collect) { k.items.clear(); })
        .Method("Touch", [](Keeper& k, Collect) { return k.items.front(); })
        // Results: an object after a value whose push collects, and a list inside the object.
        .Method("ThenSelf", [](Keeper& k) { return std::tuple<Collect, GameObject*>(Collect{}, k.gameObject()); })
        .Method("ThenItems",
                [](Keeper& k) { return std::tuple<Collect, const std::vector<std::string>&>(Collect{}, k.items); });
    script::Function(s, "NameOf", [](GameObject* go, Collect) { return go != nullptr ? go->name() : std::string("nil"); });
    script::Function(s, "NameOfRef", [](GameObject& go, Collect) { return go.name(); });
    script::Function(s, "CountLive", [](const std::vector<GameObject*>& list, Collect) { return list.size(); });
    s.DoString(R"(
      -- Leaves garbage whose finalizer destroys `object`: the next full collection runs it.
      function doom(object)
        setmetatable({}, {__gc = function() Object.DestroyImmediate(object) end})
      end
      function keeper(name)
        return GameObject(name):AddComponent('Keeper')
      end
    )");
  }

  script::State s;
};

TEST_F(DestroyedDuringCallTest, SelfOrArgumentDestroyedWhileConvertingRaisesDestroyed) {
  const char* cases[] = {
      "local k = keeper('self') doom(k) return k:Touch(0)",                     // method self
      "local k = keeper('self') doom(k.gameObject) return k:Touch(0)",          // self's object
      "local k = keeper('prop') doom(k) k.count = 0",                           // property setter
      "local k = keeper('field') doom(k) k.slot = 0",                           // field setter
      "local go = GameObject('arg') doom(go) return NameOf(go, 0)",            // pointer argument
      "local go = GameObject('ref') doom(go) return NameOfRef(go, 0)",         // reference argument
      "local a, b = GameObject('a'), GameObject('b') doom(b) return CountLive({a, b}, 0)",  // list
  };
  for (const char* code : cases) {
    EXPECT_SCRIPT_ERROR(s, code, "object has been destroyed");
    RunFrames(1);
  }
}

TEST_F(DestroyedDuringCallTest, ObjectsDestroyedWhileResultsArePushedRaiseDestroyed) {
  EXPECT_SCRIPT_ERROR(s, "local k = keeper('result') doom(k.gameObject) return k:ThenSelf()", "object has been destroyed");
  // A list inside the object is pushed from a copy taken before the first allocation.
  EXPECT_TRUE(script::Eval<bool>(s, R"(
    local k = keeper('items')
    doom(k.gameObject)
    local _, items = k:ThenItems()
    return #items == 3 and items[3] == 'three' and IsNull(k)
  )"));
}

TEST_F(DestroyedDuringCallTest, CallsThatOutliveTheCollectionStillWork) {
  // The same calls when the finalizer destroys something else: nothing is lost.
  EXPECT_EQ(script::Eval<std::string>(s, "local k = keeper('a') doom(GameObject('other')) return k:Touch(0)"), "one");
  EXPECT_EQ(script::Eval<std::string>(s, "local go = GameObject('b') doom(GameObject('x')) return NameOf(go, 0)"), "b");
  EXPECT_EQ(script::Eval<int>(s, "local k = keeper('c') doom(GameObject('y')) k.count = 0 return k.count"), 0);
  // An object already destroyed before the call still arrives as nil where a pointer is expected.
  EXPECT_EQ(script::Eval<std::string>(s, "local go = GameObject('d') Object.DestroyImmediate(go) return NameOf(go, 0)"), "nil");
}

TEST_F(DestroyedDuringCallTest, ScriptCallbackWithAnObjectDestroyedWhileItsArgumentsArePushed) {
  auto callback = script::Eval<std::function<void(Collect, GameObject*)>>(s, "return function(_, go) reached = go.name end");
  GameObject* go = GameObject::Create("passed");
  script::SetGlobal(s, "go", go);
  s.DoString("doom(go) go = nil");
  callback(Collect{}, go);
  EXPECT_TRUE(log().Has(engine::LogLevel::Error, "object has been destroyed"));
  EXPECT_FALSE(script::Eval<bool>(s, "return reached ~= nil"));
}

}  // namespace
