// Components by type name, through the hooks the component type registry fills.
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

struct Spinner : MonoBehaviour {
  bool awoke = false;
  void Awake() override { awoke = true; }
};
struct Unlisted : MonoBehaviour {};

// The nameOf hook returns a pointer to the name, so the string has to outlive the call.
const std::string kSpinnerName = "Spinner";

class ComponentTypes : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The hooks are shared by the whole process. They are copied before being overwritten, and the
  // destructor puts the copy back so that other tests find the hooks they expect.
  ComponentTypes() : saved_(detail::componentTypeHooks()) {
    detail::componentTypeHooks().create = [](std::string_view name) -> Component* {
      // A null result marks an unknown name; AddComponent then returns null and logs the name.
      return name == "Spinner" ? New<Spinner>() : nullptr;
    };
    detail::componentTypeHooks().nameOf = [](std::type_index type) -> const std::string* {
      return type == std::type_index(typeid(Spinner)) ? &kSpinnerName : nullptr;
    };
  }
  ~ComponentTypes() override { detail::componentTypeHooks() = saved_; }

 private:
  detail::ComponentTypeHooks saved_;
};

TEST_F(ComponentTypes, AddAndGetByName) {
  GameObject* go = GameObject::Create("go");
  Component* added = go->AddComponent("Spinner");
  ASSERT_NE(added, nullptr);
  auto* spinner = dynamic_cast<Spinner*>(added);
  ASSERT_NE(spinner, nullptr);
  EXPECT_TRUE(spinner->awoke);  // attached like AddComponent<T>
  EXPECT_EQ(spinner->gameObject(), go);
  EXPECT_EQ(go->GetComponent("Spinner"), spinner);
  // Found by name although neither test hook knows Transform, so the hooks are not the sole source
  // of type names.
  EXPECT_EQ(go->GetComponent("Transform"), go->transform());
  EXPECT_EQ(spinner->typeName(), "Spinner");

  EXPECT_EQ(go->AddComponent("Nothing"), nullptr);
  // The error must quote the name that was asked for, so a misspelt one can be found in the log.
  EXPECT_TRUE(log().Contains(LogLevel::Error, "'Nothing'"));
  // Unregistered types still report their class name.
  EXPECT_EQ(go->AddComponent<Unlisted>()->typeName(), "Unlisted");
}

}  // namespace
