// Generation-checked handles.
#include <gtest/gtest.h>

#include <unordered_set>

#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Checks that a Ref notices when its object is gone, even if the object's slot has been given to
// another. Tests take a Ref, destroy the object and then ask the Ref instead of the raw pointer.
// Plain Objects made with New and GameObjects with components are both covered.
class Handles : public ::testing::Test, protected testsupport::Harness {};

struct Marker : MonoBehaviour {};

// A plain non-scene object, as assets are.
struct Asset : Object {
  explicit Asset(int v) : value(v) {}
  int value;
};

TEST_F(Handles, NullOnceDestroyedAndNeverReachesTheReusedSlot) {
  Asset* first = New<Asset>(1);
  Ref<Asset> stale(first);
  ASSERT_EQ(stale.get(), first);
  Object::DestroyImmediate(first);
  EXPECT_EQ(stale.get(), nullptr);
  EXPECT_FALSE(stale);
  EXPECT_TRUE(stale == nullptr);

  // The freed slot is the next one handed out; the old handle must not see the newcomer.
  Asset* second = New<Asset>(2);
  Ref<Asset> fresh(second);
  EXPECT_EQ(fresh.get(), second);
  // The low 32 bits are the slot and are equal here, so the ids can differ only in the upper half;
  // that is what keeps the old handle null.
  ASSERT_EQ(fresh.id() & 0xffffffffu, stale.id() & 0xffffffffu) << "expected the slot to be reused";
  EXPECT_EQ(stale.get(), nullptr);
  EXPECT_FALSE(stale == fresh);
  EXPECT_NE(stale.id(), fresh.id());
}

TEST_F(Handles, InstanceIdsAreUniqueAndNeverReused) {
  Asset* a = New<Asset>(1);
  int idA = a->GetInstanceID();
  Object::DestroyImmediate(a);
  Asset* b = New<Asset>(2);
  // The instance ID must change even when the new object takes over the old one's slot.
  EXPECT_NE(b->GetInstanceID(), idA);
  EXPECT_GT(b->GetInstanceID(), 0);
}

TEST_F(Handles, ConvertsUpAndCastsDownChecked) {
  GameObject* go = GameObject::Create("go");
  Marker* m = go->AddComponent<Marker>();
  Ref<Marker> marker(m);
  Ref<Component> asComponent = marker;
  Ref<Object> asObject = marker;
  EXPECT_EQ(asComponent.get(), m);
  EXPECT_EQ(asObject.get(), m);
  EXPECT_TRUE(asComponent == marker);
  EXPECT_EQ(asObject.As<Marker>().get(), m);
  EXPECT_EQ(asObject.As<MonoBehaviour>().get(), m);
  // A cast to an unrelated type gives null.
  EXPECT_EQ(asObject.As<Transform>().get(), nullptr);
  EXPECT_EQ(Ref<Object>(go->transform()).As<Transform>().get(), go->transform());

  std::unordered_set<Ref<Object>> set{asObject, Ref<Object>(go)};
  EXPECT_EQ(set.size(), 2u);
  // Looked up with a newly built Ref: equality and hash depend on the object, not on which handle
  // was used.
  EXPECT_EQ(set.count(Ref<Object>(m)), 1u);
  // A Ref is just its 64-bit id, so it is as cheap to copy as an integer.
  EXPECT_EQ(sizeof(Ref<Marker>), 8u);

  Object::DestroyImmediate(go);
  EXPECT_FALSE(marker);
  // Casting a handle whose object is gone gives an empty result.
  EXPECT_FALSE(asObject.As<Marker>());
}

TEST_F(Handles, EmptyRefIsNull) {
  Ref<GameObject> empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.id(), 0u);
  EXPECT_TRUE(empty == Ref<GameObject>(nullptr));
}

TEST_F(Handles, ComponentsDieWithTheirObject) {
  GameObject* go = GameObject::Create("go");
  Ref<Transform> t(go->transform());
  Ref<Marker> m(go->AddComponent<Marker>());
  Object::Destroy(go);
  Step();
  EXPECT_FALSE(t);
  EXPECT_FALSE(m);
}

}  // namespace
