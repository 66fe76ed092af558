// Instantiate (deep copies with remapped references), prefabs, and writing trees back out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Copies object trees and writes them out again, then checks that the references in the result
// point where they should. One component with plain fields, lists and references serves as the
// probe: its declared fields drive the copy, the prefab text and the written scene, and a string
// filled in by Awake shows how much was in place by then. A reference to something inside the
// copied tree must lead to its counterpart in the copy, while one to something outside stays on
// the same object.
class CloneLink : public MonoBehaviour {
 public:
  std::string label;
  std::vector<int> values;
  Ref<GameObject> target;
  Ref<CloneLink> partner;
  std::vector<Ref<Transform>> nodes;

  // What is named here is what gets copied, read and written; the strings are the keys used in the
  // JSON. Names and members must stay paired.
  static void DeclareFields(FieldList<CloneLink>& f) {
    f("label", &CloneLink::label)("values", &CloneLink::values)("target", &CloneLink::target);
    f("partner", &CloneLink::partner)("nodes", &CloneLink::nodes);
  }

  // What Awake saw: fields are copied (and remapped) before the copy wakes.
  std::string seenAtAwake;
  int notConfigured = 0;  // not a declared field: a copy starts from the default
  // Reads the partner's label, not just the pointer, so it also shows that the partner's own
  // fields were filled in, whether or not that component has woken yet.
  void Awake() override { seenAtAwake = label + (partner ? "+" + partner->label : std::string()); }
};

// Declares nothing itself: it has its base class's fields.
class CloneLinkChild : public CloneLink {};

// Never registered: Instantiate cannot make one.
class CloneStranger : public MonoBehaviour {};

ENGINE_COMPONENT(CloneLink);
ENGINE_COMPONENT(CloneLinkChild);

class Cloning : public ::testing::Test, protected testsupport::Harness {};

TEST_F(Cloning, CopiesTheTreeAndPointsInsideReferencesAtTheCopy) {
  GameObject* outside = GameObject::Create("outside");
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(root->transform(), false);
  child->transform()->SetLocalPosition({1, 2, 3});
  child->SetLayer(4);
  child->SetTag("T");
  GameObject* hidden = GameObject::Create("hidden");
  hidden->transform()->SetParent(child->transform(), false);
  hidden->SetActive(false);

  auto* a = root->AddComponent<CloneLink>();
  auto* b = child->AddComponent<CloneLink>();
  a->label = "a";
  a->values = {1, 2};
  a->target = child;                          // inside
  a->partner = b;                             // inside
  // One list holds both kinds, so the remapping has to be decided for each element.
  a->nodes = {child->transform(), outside->transform()};
  a->notConfigured = 7;
  b->label = "b";
  b->target = outside;                        // outside: stays
  b->partner = a;
  b->SetEnabled(false);

  auto* copy = Object::Instantiate(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "root(Clone)");
  EXPECT_EQ(copy->scene(), root->scene());
  ASSERT_EQ(copy->transform()->childCount(), 1);
  GameObject* childCopy = copy->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(childCopy->name(), "child");
  EXPECT_EQ(childCopy->layer(), 4);
  EXPECT_EQ(childCopy->tag(), "T");
  EXPECT_EQ(childCopy->transform()->localPosition(), Vector3(1, 2, 3));
  GameObject* hiddenCopy = childCopy->transform()->GetChild(0)->gameObject();
  EXPECT_FALSE(hiddenCopy->activeSelf());

  auto* ac = copy->GetComponent<CloneLink>();
  auto* bc = childCopy->GetComponent<CloneLink>();
  ASSERT_TRUE(ac && bc);
  EXPECT_EQ(ac->label, "a");
  EXPECT_EQ(ac->values, (std::vector<int>{1, 2}));
  EXPECT_EQ(ac->target.get(), childCopy);
  EXPECT_EQ(ac->partner.get(), bc);
  ASSERT_EQ(ac->nodes.size(), 2u);
  EXPECT_EQ(ac->nodes[0].get(), childCopy->transform());
  EXPECT_EQ(ac->nodes[1].get(), outside->transform());
  EXPECT_EQ(ac->notConfigured, 0);
  EXPECT_EQ(bc->target.get(), outside);
  EXPECT_EQ(bc->partner.get(), ac);
  EXPECT_FALSE(bc->enabled());
  EXPECT_EQ(ac->seenAtAwake, "a+b");
  EXPECT_EQ(bc->seenAtAwake, "b+a");
  // The original is untouched.
  EXPECT_EQ(a->target.get(), child);
  EXPECT_EQ(b->partner.get(), a);
}

TEST_F(Cloning, AParentKeepsLocalValuesAndAComponentCopyIsTheCopysComponent) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->SetLocalPosition({10, 0, 0});
  GameObject* original = GameObject::Create("orig");
  original->transform()->SetLocalPosition({1, 0, 0});
  auto* link = original->AddComponent<CloneLink>();
  link->label = "x";

  // Passing a component copies the whole object it sits on and hands back the matching component
  // of the copy. With a parent given, the local position (1,0,0) is kept and the world position
  // becomes 10 + 1 = 11.
  CloneLink* copy = Object::Instantiate(link, parent->transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, link);
  EXPECT_EQ(copy->label, "x");
  EXPECT_EQ(copy->gameObject()->name(), "orig(Clone)");
  EXPECT_EQ(copy->transform()->parent(), parent->transform());
  EXPECT_EQ(copy->transform()->localPosition(), Vector3(1, 0, 0));
  EXPECT_EQ(copy->transform()->position(), Vector3(11, 0, 0));

  // An inactive original gives an inactive copy that has not woken.
  original->SetActive(false);
  GameObject* sleeping = Object::Instantiate(original);
  EXPECT_FALSE(sleeping->activeSelf());
  EXPECT_FALSE(sleeping->GetComponent<CloneLink>()->awake());

  // The type is spelled out because nullptr gives the template nothing to deduce. Null input is
  // logged and returns null.
  EXPECT_EQ(Object::Instantiate<GameObject>(nullptr), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Instantiate: the object to instantiate is null."));
}

TEST_F(Cloning, ACopyPlacedUnderItsOriginalCopiesTheTreeOnce) {
  GameObject* original = GameObject::Create("orig");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(original->transform());

  // The copy ends up among the children of the tree being copied. original had one child, so the
  // copy has one, and original itself then counts two; a walk that picked up the growing child
  // list could end up copying the copy.
  GameObject* underSelf = Object::Instantiate(original, original->transform());
  ASSERT_NE(underSelf, nullptr);
  EXPECT_EQ(original->transform()->childCount(), 2);
  EXPECT_EQ(underSelf->transform()->childCount(), 1);

  // original now has child and the first copy, so this copy has two children. child itself was
  // empty when it was copied and gains just the new object.
  GameObject* underChild = Object::Instantiate(original, child->transform());
  ASSERT_NE(underChild, nullptr);
  EXPECT_EQ(underChild->transform()->childCount(), 2);  // the original's two children at copy time
  EXPECT_EQ(child->transform()->childCount(), 1);
}

TEST_F(Cloning, ASubclassWithoutItsOwnDeclarationCopiesItsBasesFields) {
  GameObject* original = GameObject::Create("o");
  auto* child = original->AddComponent<CloneLinkChild>();
  child->label = "inherited";
  child->partner = child;
  GameObject* copy = Object::Instantiate(original);
  auto* copied = copy->GetComponent<CloneLinkChild>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->typeName(), "CloneLinkChild");
  EXPECT_EQ(copied->label, "inherited");
  EXPECT_EQ(copied->partner.get(), copied);
  EXPECT_EQ(ComponentRegistry::Find<CloneLinkChild>()->fields().size(), 5u);
}

TEST_F(Cloning, AnUnregisteredComponentIsLeftOutWithAnError) {
  GameObject* original = GameObject::Create("o");
  // One component that cannot be made does not stop the copy: the error names the class and the
  // object, and the registered neighbour is still copied.
  original->AddComponent<CloneStranger>();
  original->AddComponent<CloneLink>();
  GameObject* copy = Object::Instantiate(original);
  EXPECT_EQ(copy->GetComponent<CloneStranger>(), nullptr);
  EXPECT_NE(copy->GetComponent<CloneLink>(), nullptr);
  EXPECT_TRUE(
      log().Contains(LogLevel::Error, "Instantiate: the component class CloneStranger on 'o' is not registered"));
}

// Paths in the text begin at the prefab's root by its written name, `Card`, although the object
// made from it is called `Card(Clone)`. A part after # picks a component on that object; without
// it the path means the object, or its Transform for a list of Transforms.
const char* kPrefab = R"({"name": "Card", "transform": {"position": {"x": 5, "y": 0, "z": 0}},
  "components": [{"type": "CloneLink", "fields": {"label": "card", "partner": "Card/Face#CloneLink",
                                                  "target": "Card/Face", "nodes": ["Card", "Card/Face"]}}],
  "children": [{"name": "Face", "components": [{"type": "CloneLink", "fields": {"label": "face"}}]}]})";

TEST_F(Cloning, PrefabsInstantiateFromTheSameFormat) {
  GameObject* holder = GameObject::Create("holder");
  GameObject* card = InstantiateFromJson(kPrefab, holder->transform());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->name(), "Card(Clone)");
  EXPECT_EQ(card->transform()->parent(), holder->transform());
  EXPECT_EQ(card->transform()->localPosition(), Vector3(5, 0, 0));
  auto* link = card->GetComponent<CloneLink>();
  GameObject* face = card->transform()->Find("Face")->gameObject();
  EXPECT_EQ(link->partner.get(), face->GetComponent<CloneLink>());
  EXPECT_EQ(link->target.get(), face);
  ASSERT_EQ(link->nodes.size(), 2u);
  EXPECT_EQ(link->nodes[0].get(), card->transform());
  EXPECT_EQ(link->seenAtAwake, "card+face");

  // A kept prefab makes independent copies; Instantiate on it gives a GameObject.
  Prefab* prefab = Prefab::Create(kPrefab, "cards/Card");
  EXPECT_EQ(prefab->name(), "Card");
  // InstantiateObject hands back a plain Object pointer, so the cast proves that a prefab yields a
  // GameObject and not another Prefab.
  auto* first = dynamic_cast<GameObject*>(Object::InstantiateObject(prefab, nullptr));
  GameObject* second = prefab->Instantiate();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_NE(first->GetComponent<CloneLink>()->partner.get(), second->GetComponent<CloneLink>()->partner.get());

  // The text is parsed when the prefab is created, so bad JSON throws here and not at the first
  // copy. Two top-level objects are refused as well, because the call returns one object.
  EXPECT_THROW(Prefab::Create("{nope", "bad"), SceneError);
  EXPECT_THROW(InstantiateFromJson(R"({"objects": [{"name": "a"}, {"name": "b"}]})"), SceneError);
  // FAIL guards against no exception at all. The third argument is the name put in front of the
  // message, telling which asset was at fault.
  try {
    InstantiateFromJson(R"({"name": 3})", nullptr, "ui/Broken");
    FAIL();
  } catch (const SceneError& e) {
    EXPECT_STREQ(e.what(), "ui/Broken: \"name\" must be a string, not number");
  }
}

TEST_F(Cloning, WrittenTreesLoadBackWithTheSameStructureAndReferences) {
  GameObject* root = GameObject::Create("Root");
  root->SetLayer(3);
  // Two siblings share a name on purpose: a bare path would lead to the first, so the writer must
  // add an index to reach item1.
  GameObject* item0 = GameObject::Create("Item");
  GameObject* item1 = GameObject::Create("Item");
  item0->transform()->SetParent(root->transform(), false);
  item1->transform()->SetParent(root->transform(), false);
  item1->SetActive(false);
  item1->transform()->SetLocalEulerAngles({0, 90, 0});
  auto* a = root->AddComponent<CloneLink>();
  auto* b = item1->AddComponent<CloneLink>();
  a->label = "a";
  a->target = item1;
  a->partner = b;
  b->label = "名字";

  json::Value written = SceneFile::Write({root});
  EXPECT_EQ(written["objects"][0]["components"][0]["fields"]["target"].AsString(), "Root/Item[1]");
  EXPECT_EQ(written["objects"][0]["components"][0]["fields"]["partner"].AsString(), "Root/Item[1]#CloneLink");

  SceneManager::AddSceneSource("written", "written", written.Dump());
  Scene scene = SceneManager::LoadScene("written", LoadSceneMode::Additive);
  SceneManager::RemoveSceneSource("written");
  ASSERT_EQ(scene.rootCount(), 1);
  GameObject* copy = scene.GetRootGameObjects()[0];
  EXPECT_EQ(copy->layer(), 3);
  Transform* copyItem1 = copy->transform()->GetChild(1);
  EXPECT_FALSE(copyItem1->gameObject()->activeSelf());
  EXPECT_EQ(copyItem1->localRotation() * Vector3::forward(), Vector3::right());
  auto* ac = copy->GetComponent<CloneLink>();
  EXPECT_EQ(ac->target.get(), copyItem1->gameObject());
  EXPECT_EQ(ac->partner->label, "名字");
  // Writing the loaded copy must give the same text again; this works because a scene load, unlike
  // Instantiate, adds no suffix to the names.
  EXPECT_EQ(SceneFile::Write({copy}).Dump(), written.Dump());
}

}  // namespace
