// Named references for scripts.
#include <gtest/gtest.h>

#include "core/LuaBehaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

class LuaBehaviourTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // A LuaBehaviour whose items are configured before its creation step, as a scene load does.
  LuaBehaviour* Make(std::vector<engine::Ref<engine::Object>> items) {
    auto* go = engine::GameObject::Create("holder");
    go->SetActive(false);
    auto* lb = go->AddComponent<LuaBehaviour>();
    lb->items = std::move(items);
    go->SetActive(true);
    return lb;
  }
};

TEST_F(LuaBehaviourTest, FirstItemOfANameWins) {
  auto* first = engine::GameObject::Create("btn");
  auto* second = engine::GameObject::Create("btn");
  auto* other = engine::GameObject::Create("title");
  LuaBehaviour* lb = Make({first, second, other});
  EXPECT_EQ(lb->Get("btn"), first);
  EXPECT_EQ(lb->Get("title"), other);
  EXPECT_EQ(lb->Get("missing"), nullptr);
  EXPECT_EQ(lb->GetSceneObject("missing"), nullptr);
  // Both items of the name are reached through SetObjectsActive.
  lb->SetObjectsActive(false);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());
  EXPECT_FALSE(other->activeSelf());
}

TEST_F(LuaBehaviourTest, GetSceneObjectCopiesAndRejectsOtherKinds) {
  auto* item = engine::GameObject::Create("panel");
  auto* go = engine::GameObject::Create("holder");
  LuaBehaviour* lb = Make({item, engine::Ref<engine::Object>(go->transform())});
  engine::GameObject* copy = lb->GetSceneObject("panel");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, item);
  // The transform item carries its object's name ("holder"); it is no scene object.
  EXPECT_THROW(lb->GetSceneObject("holder"), std::runtime_error);
  EXPECT_THROW(lb->SetObjectsActive(true), std::runtime_error);
}

TEST_F(LuaBehaviourTest, DestroyRemovesItsOwnObjectAtTheEndOfTheFrame) {
  LuaBehaviour* lb = Make({});
  engine::Ref<engine::GameObject> holder(lb->gameObject());
  lb->Destroy();
  EXPECT_TRUE(holder);
  Step();
  EXPECT_FALSE(holder);
}

}  // namespace
}  // namespace vantaro
