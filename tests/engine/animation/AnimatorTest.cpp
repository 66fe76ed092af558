/*
 * Checks the Animator as a small state player: a state is started by name, its normalized time
 * grows with scaled time multiplied by speed, and named parameters sit beside it. The tests add
 * the component to a bare object or build it from scene JSON, then move the clock with the
 * harness's Step. Time passes only in Step, so values read between steps are exact.
 */
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include "engine/json/Json.h"
#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {

class AnimatorTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The Harness base is already built when this body runs. Registration has to come before a scene
  // names "Animator" as a component type.
  AnimatorTest() { RegisterAnimationComponents(); }
};

TEST_F(AnimatorTest, PlaysAStateWhoseTimeRunsAtItsSpeedInScaledTime) {
  auto* animator = GameObject::Create("model")->AddComponent<Animator>();
  EXPECT_EQ(animator->currentState(), "");
  Step(0.5);
  EXPECT_EQ(animator->normalizedTime(), 0.0f) << "nothing runs before Play";

  animator->Play("energy");
  animator->speed = 2.0f;
  // 0.25 seconds at speed 2 move the normalized time by 0.5.
  Step(0.25);
  EXPECT_TRUE(animator->IsInState("energy"));
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-5);
  // At time scale 0 the same step adds nothing, which shows that the animator follows scaled time.
  Time::SetTimeScale(0.0f);
  Step(0.25);
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-5);
  Time::SetTimeScale(1.0f);

  animator->Play("energy", 0.25f);
  EXPECT_NEAR(animator->normalizedTime(), 0.25f, 1e-6) << "playing the same state starts it over";
  EXPECT_FALSE(animator->IsInState("idle"));
}

TEST_F(AnimatorTest, ParametersKeepTheirKindsAndTriggersAreConsumedOnce) {
  auto* animator = GameObject::Create("model")->AddComponent<Animator>();
  EXPECT_EQ(animator->GetFloat("missing"), 0.0f);
  EXPECT_FALSE(animator->GetBool("missing"));
  animator->SetFloat("power", 0.75f);
  animator->SetInteger("level", 3);
  animator->SetBool("open", true);
  EXPECT_EQ(animator->GetFloat("power"), 0.75f);
  EXPECT_EQ(animator->GetInteger("level"), 3);
  EXPECT_TRUE(animator->GetBool("open"));

  animator->SetTrigger("burst");
  // Consuming reports the trigger and clears it in one call, so the second call finds nothing.
  EXPECT_TRUE(animator->ConsumeTrigger("burst"));
  EXPECT_FALSE(animator->ConsumeTrigger("burst"));
  animator->SetTrigger("burst");
  animator->ResetTrigger("burst");
  // A trigger can also be read as a bool, here to see the reset without consuming it.
  EXPECT_FALSE(animator->GetBool("burst"));
}

TEST_F(AnimatorTest, SceneFilesConfigureItAndItsDefaultStatePlaysWhenEnabled) {
  GameObject* go = InstantiateFromJson(R"({"name": "model", "components": [
      {"type": "Animator", "fields": {"speed": 0.5, "defaultState": "idle"}}]})");
  auto* animator = go->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->speed, 0.5f);
  EXPECT_EQ(animator->currentState(), "idle");
  EXPECT_EQ(ComponentRegistry::Find("Animator")->name(), "Animator");
}

}  // namespace
}  // namespace engine
