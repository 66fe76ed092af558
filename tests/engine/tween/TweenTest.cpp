/*
 * Runs tweens and sequences through simulated frames and compares values, callback counts and end
 * states at chosen times. A test hands Tweens::To a getter and a setter over local variables, or
 * aims one of the DO functions at a transform, then advances the clock with Step or RunFrames.
 * Callbacks write into locals captured by reference, so those locals must outlive the frames that
 * may call them. The returned handle stays readable after its tween ends, which is how the end
 * states are checked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/loop/Time.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "tests/support/Harness.h"

namespace {

using engine::Ease;
using engine::Tweens;

// Test bodies are subclasses of the fixture, so the protected base lets them call Step, RunFrames
// and engine() directly. Each test gets a new fixture and with it a new harness.
class TweenTest : public ::testing::Test, protected testsupport::Harness {};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Casting the counter back to Ease needs the enumerators to be contiguous, and only curves from
  // Unset to InOutBounce are covered.
  for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    const auto ease = static_cast<Ease>(e);
    EXPECT_EQ(engine::EaseValue(ease, 0.0f), 0.0f) << e;
    EXPECT_EQ(engine::EaseValue(ease, 1.0f), 1.0f) << e;
    // Input past the end is held at 1, so a frame that overshoots the duration cannot push a value
    // beyond its target.
    EXPECT_EQ(engine::EaseValue(ease, 2.0f), 1.0f) << e;
  }
  struct Case {
    Ease ease;
    float t, value;
  };
  // Worked values: InQuad is 0.5 squared = 0.25, OutQuad is 1 - 0.25 = 0.75, and InOutQuad at 0.25
  // is 2 * 0.0625 = 0.125. Unset gives the same 0.75 as OutQuad here.
  const Case cases[] = {{Ease::Linear, 0.3f, 0.3f},     {Ease::InQuad, 0.5f, 0.25f},    {Ease::OutQuad, 0.5f, 0.75f},
                        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
                        {Ease::OutCubic, 0.5f, 0.875f}, {Ease::InOutSine, 0.5f, 0.5f},   {Ease::Unset, 0.5f, 0.75f}};
  for (const Case& c : cases) EXPECT_NEAR(engine::EaseValue(c.ease, c.t), c.value, 1e-6f) << static_cast<int>(c.ease);
  EXPECT_LT(engine::EaseValue(Ease::InBack, 0.2f), 0.0f);  // Back reaches behind the start
}

TEST_F(TweenTest, ReachesItsEndValueExactlyAtItsDurationAndCompletesOnce) {
  float x = 0.0f;
  int updates = 0, completes = 0;
  auto tween = Tweens::To<float>([&] { return x; }, [&](float v) { x = v; }, 10.0f, 0.5f);
  tween->SetEase(Ease::Linear).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completes; });
  // Four frames cover 0.4 of 0.5 seconds, so a linear run to 10 stands at 8.
  RunFrames(4, 0.1);
  EXPECT_NEAR(x, 8.0f, 1e-4f);
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(tween->IsActive());
  Step(0.1);
  // Exact equality on purpose: the last frame must deliver the end value itself, not a product
  // carrying rounding error from the summed frame times.
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(updates, 5);
  EXPECT_TRUE(tween->IsComplete());
  // Overwriting x makes any late setter call visible.
  x = 3.0f;
  RunFrames(5, 0.1);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(x, 3.0f) << "an ended tween leaves its value alone";
}

TEST_F(TweenTest, DelayAndTimeScale) {
  float x = 0.0f;
  auto tween = Tweens::To<float>([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f);
  tween->SetEase(Ease::Linear).SetDelay(0.5f);
  // These two frames use up exactly the 0.5 second delay, so no progress has been made yet.
  RunFrames(2, 0.25);
  EXPECT_EQ(x, 0.0f);
  engine::Time::SetTimeScale(0.5f);
  RunFrames(2, 0.25);  // a quarter of a second of scaled time
  EXPECT_NEAR(x, 0.25f, 1e-5f);
  float y = 0.0f;
  auto realtime = Tweens::To<float>([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f);
  // SetUpdate(true) makes this tween ignore the time scale: half a real second moves y by 0.5,
  // while x gains only another 0.25.
  realtime->SetEase(Ease::Linear).SetUpdate(true);
  RunFrames(2, 0.25);
  EXPECT_NEAR(y, 0.5f, 1e-5f);
  EXPECT_NEAR(x, 0.5f, 1e-5f);
}

TEST_F(TweenTest, KillEndsWithOrWithoutCompleting) {
  float a = 0.0f, b = 0.0f;
  int aDone = 0, bDone = 0, aKilled = 0;
  auto ta = Tweens::To<float>([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
  ta->SetEase(Ease::Linear).OnComplete([&] { ++aDone; }).OnKill([&] { ++aKilled; });
  auto tb = Tweens::To<float>([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
  tb->OnComplete([&] { ++bDone; });
  RunFrames(2, 0.25);
  ta->Kill();
  // Kill(true) jumps to the end value and fires OnComplete, while the plain Kill above leaves a at
  // its halfway value and fires only OnKill.
  tb->Kill(true);
  EXPECT_NEAR(a, 0.5f, 1e-5f);
  EXPECT_EQ(b, 1.0f);
  // Four seconds, far beyond both durations, would expose a killed tween that still runs.
  RunFrames(40, 0.1);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(aKilled, 1);
  EXPECT_EQ(bDone, 1);
  EXPECT_NEAR(a, 0.5f, 1e-5f);
  EXPECT_FALSE(ta->IsActive());
  ta->Kill(true);  // already ended
  EXPECT_EQ(aDone, 0);
}

TEST_F(TweenTest, KillByTargetAndADestroyedTargetStopsSilently) {
  auto* go = engine::GameObject::Create("moved");
  auto* other = engine::GameObject::Create("other");
  int callbacks = 0;
  auto move = engine::DOLocalMove(go->transform(), engine::Vector3(10, 0, 0), 1.0f);
  // One counter serves all three callbacks, so any of them firing after the target is destroyed
  // changes the total.
  move->OnUpdate([&] { ++callbacks; }).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
  auto scale = engine::DOScaleX(other->transform(), 0.0f, 1.0f);
  auto rotate = engine::DOLocalRotate(other->transform(), engine::Vector3(0, 0, 90), 1.0f);
  EXPECT_TRUE(Tweens::IsTweening(other->transform()));
  RunFrames(2, 0.25);
  EXPECT_EQ(callbacks, 2);  // two updates
  // The count returned covers both the scale and the rotation tween, and the true argument sends
  // each to its end value first.
  EXPECT_EQ(Tweens::Kill(other->transform(), true), 2);
  EXPECT_EQ(other->transform()->localScale().x, 0.0f);
  EXPECT_NEAR(other->transform()->localEulerAngles().z, 90.0f, 1e-3f);
  EXPECT_FALSE(Tweens::IsTweening(other->transform()));

  // The move is only half way here, so it ends neither complete nor active, and not even OnKill is
  // called.
  engine::Object::DestroyImmediate(go);
  RunFrames(80, 0.1);
  EXPECT_EQ(callbacks, 2) << "no callback after the target is gone";
  EXPECT_FALSE(move->IsActive());
  EXPECT_FALSE(move->IsComplete());
}

TEST_F(TweenTest, LocalRotationTurnsTheShortestWay) {
  auto* go = engine::GameObject::Create("dial");
  go->transform()->SetLocalEulerAngles(engine::Vector3(0, 0, 10));
  auto tween = engine::DOLocalRotate(go->transform(), engine::Vector3(0, 0, 330), 1.0f);
  tween->SetEase(Ease::Linear);
  std::vector<float> seen;
  // OnUpdate runs after the rotation has been written, so each entry is that frame's result: 6, 2,
  // 358 and so on, in steps of 4 degrees.
  tween->OnUpdate([&] { seen.push_back(go->transform()->localEulerAngles().z); });
  RunFrames(10, 0.1);
  ASSERT_EQ(seen.size(), 10u);
  // 10 -> 330 the short way is 40 degrees downward through 0.
  EXPECT_NEAR(engine::Mathf::DeltaAngle(seen[4], 350.0f), 0.0f, 1e-3f);
  // The short arc wraps through 0 and stays within 330 to 360 or 0 to 10. The long way round would
  // give angles in between, such as 42 after the first frame.
  for (float z : seen) EXPECT_TRUE(z <= 10.001f || z >= 329.999f) << z;
  EXPECT_NEAR(go->transform()->localEulerAngles().z, 330.0f, 1e-3f);
}

TEST_F(TweenTest, SequenceRunsIntervalTweensAndCallbacksAtTheirTimes) {
  auto* card = engine::GameObject::Create("card");
  std::vector<std::pair<const char*, double>> events;
  auto sequence = Tweens::Sequence();
  auto narrow = engine::DOScaleX(card->transform(), 0.0f, 0.3f);
  narrow->SetEase(Ease::InQuad);
  // Both tweens are created while the scale is 1. The widening must read its start value when its
  // turn comes: taken now, it would run from 1 to 1 and the scale would jump at 1.3 seconds.
  auto widen = engine::DOScaleX(card->transform(), 1.0f, 0.3f);
  widen->SetEase(Ease::OutQuad);
  // Resulting timeline: interval 0 to 1.0, narrowing to 1.3, "flip" at 1.3, widening to 1.6, "all"
  // at 1.6, then the sequence's own OnComplete.
  sequence->AppendInterval(1.0f)
      .Append(narrow)
      .AppendCallback([&] { events.emplace_back("flip", engine::Time::time()); })
      .Append(widen)
      .AppendCallback([&] { events.emplace_back("all", engine::Time::time()); });
  sequence->OnComplete([&] { events.emplace_back("complete", engine::Time::time()); });
  EXPECT_NEAR(sequence->Duration(), 1.6f, 1e-6f);
  // Appending hands the tween to the sequence, so it must not be active on its own as well.
  EXPECT_FALSE(narrow->IsActive() && !narrow->IsSequenced());

  RunFrames(10, 0.1);
  EXPECT_EQ(card->transform()->localScale().x, 1.0f) << "the interval holds everything";
  // At 1.2 seconds the narrowing is two thirds through. InQuad gives about 0.44, leaving a scale
  // near 0.56.
  RunFrames(2, 0.1);
  EXPECT_GT(card->transform()->localScale().x, 0.0f);
  EXPECT_TRUE(events.empty());
  Step(0.1);
  // The narrowing has ended exactly; the widening has just begun in the same frame.
  EXPECT_NEAR(card->transform()->localScale().x, 0.0f, 1e-6f);
  RunFrames(3, 0.1);
  EXPECT_EQ(card->transform()->localScale().x, 1.0f);
  // Extra frames after the end show that no event is repeated.
  RunFrames(5, 0.1);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_STREQ(events[0].first, "flip");
  EXPECT_NEAR(events[0].second, 1.3, 1e-6);
  EXPECT_STREQ(events[1].first, "all");
  EXPECT_NEAR(events[1].second, 1.6, 1e-6);
  EXPECT_STREQ(events[2].first, "complete");
  EXPECT_FALSE(sequence->IsActive());
}

TEST_F(TweenTest, KilledSequenceRunsNothingMore) {
  auto* card = engine::GameObject::Create("card");
  int calls = 0;
  auto sequence = Tweens::Sequence();
  sequence->AppendInterval(0.5f).Append(engine::DOScaleX(card->transform(), 0.0f, 0.3f)).AppendCallback([&] { ++calls; });
  // 0.6 seconds is 0.1 into the narrowing, and the callback is due at 0.8.
  RunFrames(6, 0.1);
  sequence->Kill();
  RunFrames(10, 0.1);
  EXPECT_EQ(calls, 0);
  EXPECT_GT(card->transform()->localScale().x, 0.0f);
  // Destroying a sequenced tween's target stops the sequence silently.
  auto second = Tweens::Sequence();
  second->Append(engine::DOScaleX(card->transform(), 0.0f, 0.3f)).AppendCallback([&] { ++calls; });
  // One frame gets the second sequence under way before its target disappears.
  Step(0.1);
  engine::Object::DestroyImmediate(card);
  RunFrames(10, 0.1);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(second->IsActive());
}

TEST_F(TweenTest, ATweenMadeDuringAFrameStartsInTheNext) {
  float x = 0.0f;
  std::shared_ptr<engine::Tweener> tween;
  // The null check creates the tween in one frame only, even if the hook runs again.
  const int hook = engine().AddFrameHook(engine::FramePhase::Update, [&] {
    if (!tween) tween = Tweens::To<float>([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.2f);
  });
  // The tween is created during this frame's Update and must not consume its 0.1 seconds. It is
  // therefore half way after the next step and ends on the one after.
  Step(0.1);
  engine().RemoveFrameHook(hook);
  EXPECT_EQ(x, 0.0f);
  Step(0.1);
  EXPECT_LT(x, 1.0f);
  Step(0.1);
  EXPECT_EQ(x, 1.0f);
}

}  // namespace
