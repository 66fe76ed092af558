// Engine objects from scripts: identity, destroyed objects, IsNull, components as their bound
// class, and the engine classes bound by the framework.
#include <gtest/gtest.h>

#include <string>

#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/register_lua.h"
#include "script/Lua.h"
#include "tests/script/ScriptTesting.h"
#include "tests/support/Harness.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using script::State;

// Lua snippets act on real engine objects, and the checks look at both sides: what the script sees
// and what the C++ object then holds. The fixture registers Probe as a component, installs the
// engine, binds the engine's classes and then Probe, so each test starts with its own state. Probe
// is bound and Hidden is not, which contrasts a component seen as its own class with one seen as a
// base. Where frames matter, as for delayed destruction and time, the test advances them with
// Step.
class Probe : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "Probe"; }
  int hits = 0;
  int Hit(int n) { return hits += n; }
};

// A component whose type is not bound: scripts see it as its nearest bound base.
class Hidden : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "Hidden"; }
};

// Harness is a base and the Lua state a member, so the harness is built before the state and torn
// down after it. The state therefore closes while the harness still exists.
class ObjectTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    // The name given here is the one scripts pass to AddComponent('Probe'). It is separate from
    // the Lua class bound below.
    engine::ComponentRegistry::Register<Probe>("Probe");
    engine::InstallEngine();
    engine::RegisterEngineLua(s);
    // Base gives scripts the inherited members, such as enabled and gameObject, next to hits and
    // Hit. MonoBehaviour is an engine class, bound by the call before this one.
    script::Class<Probe>(s, "Probe").Base<engine::MonoBehaviour>().Field("hits", &Probe::hits).Method("Hit", &Probe::Hit);
  }
  State s;
};

TEST_F(ObjectTest, TheSameObjectIsTheSameUserdata) {
  GameObject* go = GameObject::Create("cube");
  script::SetGlobal(s, "a", go);
  script::SetGlobal(s, "b", go);
  // rawequal bypasses any __eq metamethod, so two separate wrappers of one object would fail here
  // even if == called them equal.
  EXPECT_TRUE(script::Eval<bool>(s, "return rawequal(a, b)"));
  // Going through the transform and back, or through Find below, must lead to the existing
  // userdata and not create a second one.
  EXPECT_TRUE(script::Eval<bool>(s, "return rawequal(a.transform.gameObject, a)"));
  EXPECT_TRUE(script::Eval<bool>(s, "return rawequal(GameObject.Find('cube'), a)"));
  EXPECT_EQ(script::GetGlobal<GameObject*>(s, "a"), go);
  // Objects keep their identity in tables too.
  EXPECT_TRUE(script::Eval<bool>(s, "local t = {[a] = 1} return t[b] == 1"));
}

TEST_F(ObjectTest, ADestroyedObjectRaisesAClearErrorAndIsNull) {
  GameObject* go = GameObject::Create("doomed");
  script::SetGlobal(s, "go", go);
  // The transform is handed over while the object is alive, to show later that destroying a
  // GameObject also turns its transform null for scripts.
  script::SetGlobal(s, "t", go->transform());
  EXPECT_FALSE(script::Eval<bool>(s, "return IsNull(go)"));
  engine::Object::DestroyImmediate(go);
  EXPECT_TRUE(script::Eval<bool>(s, "return IsNull(go) and IsNull(t) and IsNull(nil)"));
  // IsNull is about nil and destroyed objects: a zero vector or the number 0 is a value, not null.
  EXPECT_FALSE(script::Eval<bool>(s, "return IsNull(Vector3.zero) or IsNull(0)"));
  // A method call, a property read, a property write and a read through the dead transform are
  // each tried, as each must raise the error itself.
  EXPECT_SCRIPT_ERROR(s, "go:SetActive(true)", "object has been destroyed");
  EXPECT_SCRIPT_ERROR(s, "return go.name", "object has been destroyed");
  EXPECT_SCRIPT_ERROR(s, "go.name = 'x'", "object has been destroyed");
  EXPECT_SCRIPT_ERROR(s, "return t.position", "object has been destroyed");
  // tostring is an exception to the rule above: it returns text for a destroyed object, so scripts
  // can still print one.
  EXPECT_EQ(script::Eval<std::string>(s, "return tostring(go)"), "null");
  // Passed on as an argument it reads as null.
  GameObject* other = GameObject::Create("other");
  script::SetGlobal(s, "other", other);
  s.DoString("other.transform:SetParent(t)");
  EXPECT_EQ(other->transform()->parent(), nullptr);
}

TEST_F(ObjectTest, ScriptsDriveGameObjectsAndTransforms) {
  s.DoString(R"(
    root = GameObject('root')
    child = GameObject('child')
    child.transform:SetParent(root.transform, false)
    root.transform.position = Vector3(1, 2, 3)
    child.transform.localPosition = Vector3(0, 1, 0)
    child.layer = 5
    child:SetActive(false)
  )");
  GameObject* root = GameObject::Find("root");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->transform()->childCount(), 1);
  engine::Transform* child = root->transform()->GetChild(0);
  EXPECT_EQ(child->gameObject()->name(), "child");
  EXPECT_EQ(child->gameObject()->layer(), 5);
  EXPECT_FALSE(child->gameObject()->activeSelf());
  // The root is neither rotated nor scaled, so the child's world position is (1, 2, 3) + (0, 1, 0)
  // = (1, 3, 3).
  EXPECT_TRUE(child->position() == engine::Vector3(1, 3, 3));
  // GetChild counts from 0 in scripts as in C++, unlike the lists converted to Lua tables, which
  // start at 1.
  EXPECT_TRUE(script::Eval<bool>(s, R"(
    local t = root.transform
    return t.childCount == 1 and rawequal(t:GetChild(0), child.transform) and rawequal(t:Find('child'), child.transform)
       and child.transform.parent == t and child.transform.position == Vector3(1, 3, 3)
       and not child.activeSelf and child.activeInHierarchy == false and t:GetSiblingIndex() >= 0)"));
  // The root has one child, so index 3 is out of bounds and raises a script error rather than
  // returning nil.
  EXPECT_SCRIPT_ERROR(s, "root.transform:GetChild(3)", "Transform child out of bounds");
  EXPECT_EQ(script::Eval<std::string>(s, "return tostring(root)"), "root (GameObject)");
  s.DoString("root.transform.rotation = Quaternion.Euler(0, 90, 0)");
  // A 90 degree turn about y carries forward onto right. The distance between them is compared
  // with 1e-5 because rotation in floats is not exact.
  EXPECT_TRUE(script::Eval<bool>(s, "return (root.transform.forward - Vector3.right).magnitude < 1e-5"));
}

TEST_F(ObjectTest, ComponentsComeBackAsTheirBoundClass) {
  GameObject* go = GameObject::Create("holder");
  Probe* probe = go->AddComponent<Probe>();
  go->AddComponent<Hidden>();
  script::SetGlobal(s, "go", go);
  // Hit(2) brings hits to 2 and the field write adds 1. Finding 3 in the C++ object shows that p
  // refers to the component itself, not to a copy.
  s.DoString("p = go:GetComponent('Probe') p:Hit(2) p.hits = p.hits + 1");
  EXPECT_EQ(probe->hits, 3);
  // GetComponent takes the bound class as well as its name, and both give the same userdata.
  EXPECT_TRUE(script::Eval<bool>(s, "return rawequal(go:GetComponent(Probe), p) and p.enabled and rawequal(p.gameObject, go)"));
  // The unbound type is seen as its nearest bound base, with only that base's members.
  EXPECT_TRUE(script::Eval<bool>(s, "local h = go:GetComponent('Hidden') return h ~= nil and h.enabled"));
  EXPECT_EQ(script::Eval<std::string>(s, "return tostring(go:GetComponent('Hidden'))"), "holder (MonoBehaviour)");
  // Hit exists on Probe alone, and the message names MonoBehaviour, the class under which Hidden
  // is seen.
  EXPECT_SCRIPT_ERROR(s, "go:GetComponent('Hidden'):Hit(1)", "MonoBehaviour has no member 'Hit'");
  // An unknown type name gives nil here, while AddComponent raises an error for one.
  EXPECT_TRUE(script::Eval<bool>(s, "return go:GetComponent('Nothing') == nil"));
  EXPECT_TRUE(script::Eval<bool>(s, "return rawequal(go:GetComponent('Transform'), go.transform)"));
  // The holder has no children, so the single result shows that the search includes the object it
  // starts from.
  EXPECT_TRUE(script::Eval<bool>(s, "local all = go:GetComponentsInChildren('Probe') return #all == 1 and rawequal(all[1], p)"));
  s.DoString("p.enabled = false");
  EXPECT_FALSE(probe->enabled());
}

TEST_F(ObjectTest, AddComponentByNameAndInstantiate) {
  s.DoString(R"(
    go = GameObject('spawner')
    p = go:AddComponent('Probe')
    p.hits = 4
    copy = Object.Instantiate(go)
    holder = GameObject('holder')
    placed = GameObject.Instantiate(go, Vector3(1, 2, 3), Quaternion.identity, holder.transform)
  )");
  EXPECT_TRUE(script::Eval<bool>(s, "return rawequal(go:GetComponent(Probe), p) and p.hits == 4"));
  // The clone gets a Probe of its own, hence the check that cp and p differ.
  EXPECT_TRUE(script::Eval<bool>(s, R"(
    local cp = copy:GetComponent('Probe')
    return copy.name == 'spawner(Clone)' and cp ~= nil and not rawequal(cp, p)
       and rawequal(placed.transform.parent, holder.transform) and placed.transform.position == Vector3(1, 2, 3))"));
  EXPECT_SCRIPT_ERROR(s, "go:AddComponent('NoSuchType')", "there is no component type 'NoSuchType'");
  // Instantiating nil is an error, whereas Destroy accepts nil quietly in the next test.
  EXPECT_SCRIPT_ERROR(s, "Object.Instantiate(nil)", "the object to instantiate is null");
}

TEST_F(ObjectTest, DestroyAtTheEndOfTheFrame) {
  GameObject* go = GameObject::Create("short");
  script::SetGlobal(s, "go", go);
  s.DoString("Object.Destroy(go) GameObject.Destroy(nil)");
  // Destroy only marks the object, so it is still usable until the Step below completes the frame.
  EXPECT_FALSE(script::Eval<bool>(s, "return IsNull(go)"));
  Step();
  EXPECT_TRUE(script::Eval<bool>(s, "return IsNull(go)"));
}

TEST_F(ObjectTest, TimeAndDebug) {
  Step(0.1);
  Step(0.25);
  // Two steps were run, so deltaTime is the last one, 0.25, and time is their sum, 0.1 + 0.25 =
  // 0.35.
  EXPECT_EQ(script::Eval<int>(s, "return Time.frameCount"), 2);
  EXPECT_NEAR(script::Eval<double>(s, "return Time.deltaTime"), 0.25, 1e-6);
  EXPECT_NEAR(script::Eval<double>(s, "return Time.time"), 0.35, 1e-6);
  // The scale is changed after the time checks, so it does not affect their numbers.
  s.DoString("Time.timeScale = 0.5");
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
  EXPECT_SCRIPT_ERROR(s, "Time.frameCount = 3", "Time.frameCount is read-only");
  s.DoString("Debug.Log('hello') Debug.LogWarning(Vector3(1, 2, 3)) Debug.LogError('bad', 'context')");
  EXPECT_TRUE(log().Has(LogLevel::Info, "hello"));
  // A value that is not a string is logged as its display text, here with two decimals for each
  // component.
  EXPECT_TRUE(log().Has(LogLevel::Warning, "(1.00, 2.00, 3.00)"));
  EXPECT_TRUE(log().Has(LogLevel::Error, "bad"));
}

}  // namespace
