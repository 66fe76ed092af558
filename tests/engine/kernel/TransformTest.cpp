// Transform: local/world values, parenting, sibling order, look-ups by name and path.
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Builds small object trees and reads them back to pin down how a Transform behaves. The fixture's
// helpers make named objects and turn sibling lists into names, so that an order can be compared
// in one line. The cases go from world and local values, through reparenting and sibling order, to
// path look-ups, activity, replacing the Transform component and component searches. Objects made
// without a parent show up as roots of the active scene, which the root-order and GameObject::Find
// cases rely on.
class TransformTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // Passing false keeps the local values, so a child made here sits relative to its parent instead
  // of having its old world place worked back into local numbers.
  static GameObject* Make(const char* name, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  static std::vector<std::string> Names(const Transform* t) {
    std::vector<std::string> out;
    for (Transform* c : t->children()) out.push_back(c->name());
    return out;
  }
  static std::vector<std::string> RootNames() {
    std::vector<std::string> out;
    for (GameObject* g : SceneRegistry::active().GetRootGameObjects()) out.push_back(g->name());
    return out;
  }
};

// Compares each axis with a tolerance, because quaternion and matrix arithmetic in floats leaves
// small residues where the exact answer is 0 or 12.
void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TransformTest, WorldValuesComposeThroughTheParentChain) {
  GameObject* parent = Make("parent");
  parent->transform()->SetLocalPosition({10, 0, 0});
  parent->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  parent->transform()->SetLocalScale({2, 2, 2});
  GameObject* child = Make("child", parent);
  // The parent applies scale, then rotation, then translation: (0,0,1) becomes (0,0,2), turns into
  // (2,0,0) and lands at (12,0,0).
  child->transform()->SetLocalPosition({0, 0, 1});

  // +z rotated +90 about +y is +x; scaled by 2.
  ExpectNear(child->transform()->position(), {12, 0, 0});
  ExpectNear(child->transform()->forward(), {1, 0, 0});
  ExpectNear(child->transform()->lossyScale(), {2, 2, 2});
  ExpectNear(child->transform()->localToWorldMatrix().MultiplyPoint({0, 0, 0}), {12, 0, 0});
  ExpectNear(parent->transform()->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  ExpectNear(parent->transform()->worldToLocalMatrix().MultiplyPoint({12, 0, 0}), {0, 0, 1});

  // Setting a world position works back to a local one: (10,4,0) less the parent's (10,0,0) is
  // (0,4,0), the turn about y leaves it alone, and the scale of 2 halves it.
  child->transform()->SetPosition({10, 4, 0});
  ExpectNear(child->transform()->localPosition(), {0, 2, 0});
  // To have world identity under a parent turned by 90, the child needs a local turn of -90, which
  // is read back as 270.
  child->transform()->SetRotation(Quaternion::identity());
  ExpectNear(child->transform()->localEulerAngles(), {0, 270, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldValuesOrLocalValues) {
  GameObject* parent = Make("parent");
  parent->transform()->SetPosition({5, 0, 0});
  parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  parent->transform()->SetLocalScale({2, 1, 1});

  GameObject* kept = Make("kept");
  kept->transform()->SetPosition({5, 0, 3});
  kept->transform()->SetParent(parent->transform(), true);
  ExpectNear(kept->transform()->position(), {5, 0, 3});
  // Undoing the parent's 90 turn makes (0,0,3) into (-3,0,0), and dividing x by the parent's x
  // scale of 2 gives -1.5.
  ExpectNear(kept->transform()->localPosition(), {-1.5f, 0, 0});  // (0,0,3) seen from the parent
  ExpectNear(kept->transform()->eulerAngles(), {0, 0, 0});
  ExpectNear(kept->transform()->lossyScale(), {1, 1, 1});

  GameObject* local = Make("local");
  local->transform()->SetPosition({0, 0, 1});
  local->transform()->SetParent(parent->transform(), false);
  ExpectNear(local->transform()->localPosition(), {0, 0, 1});
  ExpectNear(local->transform()->position(), {6, 0, 0});

  // Back to the root, keeping the world position.
  local->transform()->SetParent(nullptr);
  ExpectNear(local->transform()->position(), {6, 0, 0});
  EXPECT_EQ(local->transform()->parent(), nullptr);
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"parent", "local"}));
}

TEST_F(TransformTest, RefusesToParentAnObjectUnderItself) {
  GameObject* a = Make("a");
  GameObject* b = Make("b", a);
  // Hanging a under its own child would close a loop and cut both off from the roots. The call
  // leaves the tree as it was and logs one error, as does parenting an object to itself, hence the
  // count of 2.
  a->transform()->SetParent(b->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  a->transform()->SetParent(a->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(log().Count(LogLevel::Error), 2u);
  EXPECT_TRUE(b->transform()->IsChildOf(a->transform()));
  EXPECT_FALSE(a->transform()->IsChildOf(b->transform()));
}

TEST_F(TransformTest, SiblingOrder) {
  GameObject* p = Make("p");
  Make("a", p);
  Make("b", p);
  Make("c", p);
  Transform* t = p->transform();
  Transform* c = t->GetChild(2);
  c->SetAsFirstSibling();
  EXPECT_EQ(Names(t), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(c->GetSiblingIndex(), 0);
  c->SetAsLastSibling();
  EXPECT_EQ(Names(t), (std::vector<std::string>{"a", "b", "c"}));
  // The index names the final place, counted once the child has been taken out: a leaves {b, c}
  // behind and goes in at 1, giving {b, a, c}.
  t->GetChild(0)->SetSiblingIndex(1);
  EXPECT_EQ(Names(t), (std::vector<std::string>{"b", "a", "c"}));
  t->GetChild(0)->SetSiblingIndex(99);  // clamped
  EXPECT_EQ(Names(t), (std::vector<std::string>{"a", "c", "b"}));
  // Negative indexes clamp as well, to the front. GetChild below does not clamp: an index outside
  // the list gives null.
  t->GetChild(2)->SetSiblingIndex(-5);
  EXPECT_EQ(Names(t), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(t->GetChild(3), nullptr);
  EXPECT_EQ(t->GetChild(-1), nullptr);

  // Roots are ordered by their scene.
  Make("q");
  // A root has no parent list, so the same call reorders it among the scene's roots, here behind
  // q.
  p->transform()->SetAsLastSibling();
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"q", "p"}));
  EXPECT_EQ(p->transform()->GetSiblingIndex(), 1);
}

TEST_F(TransformTest, FindByRelativePath) {
  GameObject* root = Make("root");
  GameObject* ui = Make("ui", root);
  GameObject* panel = Make("panel", ui);
  GameObject* button = Make("button", panel);
  Make("button", ui);  // same name elsewhere
  panel->SetActive(false);
  Transform* t = root->transform();
  EXPECT_EQ(t->Find("ui/panel/button"), button->transform());  // inactive objects count here
  EXPECT_EQ(t->Find("ui"), ui->transform());
  EXPECT_EQ(t->Find(""), t);
  EXPECT_EQ(t->Find("panel"), nullptr);  // only direct children per segment
  EXPECT_EQ(t->Find("ui/missing/button"), nullptr);
}

TEST_F(TransformTest, GameObjectFindByNameAndPathOverActiveObjects) {
  GameObject* root = Make("root");
  GameObject* ui = Make("ui", root);
  GameObject* button = Make("button", ui);
  GameObject* other = Make("other");
  GameObject* otherButton = Make("button", other);

  EXPECT_EQ(GameObject::Find("button"), button);  // first in walk order
  EXPECT_EQ(GameObject::Find("ui/button"), button);
  EXPECT_EQ(GameObject::Find("root/ui/button"), button);
  EXPECT_EQ(GameObject::Find("/root/ui/button"), button);
  EXPECT_EQ(GameObject::Find("/ui/button"), nullptr);  // anchored: ui is not a root
  // Without a leading slash the path may start below a root, but its segments must still match:
  // the first button sits under ui, so the walk goes on to the one under other.
  EXPECT_EQ(GameObject::Find("other/button"), otherButton);
  EXPECT_EQ(GameObject::Find("nothing"), nullptr);

  ui->SetActive(false);
  EXPECT_EQ(GameObject::Find("button"), otherButton);
  EXPECT_EQ(GameObject::Find("root/ui/button"), nullptr);
}

TEST_F(TransformTest, ActivityFollowsTheParent) {
  GameObject* parent = Make("parent");
  GameObject* child = Make("child", parent);
  GameObject* other = Make("other");
  other->SetActive(false);
  child->transform()->SetParent(other->transform());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  child->transform()->SetParent(parent->transform());
  EXPECT_TRUE(child->activeInHierarchy());
}

// A Transform subtype replaces the Transform in place, as the UI rectangle does.
struct Rect2 : Transform {
  int marker = 42;
};

TEST_F(TransformTest, AddingATransformTypeReplacesTheTransform) {
  GameObject* parent = Make("parent");
  Make("before", parent);
  GameObject* go = Make("go", parent);
  Make("after", parent);
  Make("kid", go);
  go->transform()->SetLocalPosition({1, 2, 3});
  // A Ref tells whether the old Transform is still there. It turns false after the replacement, so
  // a raw Transform pointer kept from before must not be used again.
  Ref<Transform> old(go->transform());
  Rect2* rect = go->AddComponent<Rect2>();
  EXPECT_EQ(go->transform(), rect);
  EXPECT_EQ(go->components().front(), rect);
  EXPECT_EQ(go->components().size(), 1u);
  EXPECT_FALSE(old);
  EXPECT_EQ(rect->parent(), parent->transform());
  EXPECT_EQ(rect->GetSiblingIndex(), 1);
  EXPECT_EQ(rect->childCount(), 1);
  // The link must be right from both ends: the kid's parent pointer has to name the new component,
  // not the replaced one.
  EXPECT_EQ(rect->GetChild(0)->parent(), rect);
  ExpectNear(rect->localPosition(), {1, 2, 3});
  EXPECT_EQ(go->GetComponent<Transform>(), rect);
}

struct Counter : MonoBehaviour {};
struct Other : MonoBehaviour {};

TEST_F(TransformTest, ComponentLookUpsInChildrenAndParents) {
  GameObject* root = Make("root");
  GameObject* mid = Make("mid", root);
  GameObject* leaf = Make("leaf", mid);
  Counter* onRoot = root->AddComponent<Counter>();
  Counter* onMid = mid->AddComponent<Counter>();
  Counter* onLeaf = leaf->AddComponent<Counter>();
  Other* other = leaf->AddComponent<Other>();

  EXPECT_EQ(root->GetComponentInChildren<Counter>(), onRoot);
  EXPECT_EQ(root->GetComponentInChildren<Other>(), other);
  EXPECT_EQ(leaf->GetComponentInParent<Counter>(), onLeaf);
  EXPECT_EQ(leaf->GetComponentInParent<Other>(), other);
  EXPECT_EQ(mid->GetComponentInParent<Other>(), nullptr);
  EXPECT_EQ(root->GetComponentsInChildren<Counter>(), (std::vector<Counter*>{onRoot, onMid, onLeaf}));
  EXPECT_EQ(other->GetComponent<Counter>(), onLeaf);
  EXPECT_EQ(leaf->GetComponents<MonoBehaviour>().size(), 2u);

  // Switching off mid also hides leaf, which is below it, from searches that skip inactive
  // objects.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentsInChildren<Counter>(), (std::vector<Counter*>{onRoot}));
  EXPECT_EQ(root->GetComponentsInChildren<Counter>(true), (std::vector<Counter*>{onRoot, onMid, onLeaf}));
  EXPECT_EQ(root->GetComponentInChildren<Other>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Other>(true), other);
  EXPECT_EQ(leaf->GetComponentInParent<Counter>(), onRoot);  // inactive ones skipped
  EXPECT_EQ(leaf->GetComponentInParent<Counter>(true), onLeaf);
}

}  // namespace
