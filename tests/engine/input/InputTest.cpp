// Mouse, touches and axes across frames, fed by the scripted pointer on the manual clock.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "engine/input/Input.h"
#include "tests/support/Harness.h"

namespace {

using engine::Input;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;
using testsupport::ScriptedPointer;

// Drives the input layer through scripted pointers and checks what it reports after each stepped
// frame. Events wait when fed and take effect at the Input phase of the next Step, so the tests
// feed first, step, then compare. Frame holds the state of mouse button 0 and the touch count, in
// the order the expected initialisers use: down, held, up, touches. On a press frame both down and
// held are true; on a release frame only up is.
struct Frame {
  bool down, held, up;
  int touches;
};

Frame Now() { return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0), Input::touchCount()}; }

// Takes one snapshot and checks each field with EXPECT, so a mismatch in one still lets the others
// be reported.
void ExpectFrame(const Frame& expected) {
  const Frame f = Now();
  EXPECT_EQ(f.down, expected.down);
  EXPECT_EQ(f.held, expected.held);
  EXPECT_EQ(f.up, expected.up);
  EXPECT_EQ(f.touches, expected.touches);
}

class InputTest : public ::testing::Test, protected testsupport::Harness {};

TEST_F(InputTest, ATouchIsDownHeldMovedAndUpAcrossFrames) {
  pointer().Press({100.0f, 200.0f});
  ExpectFrame({false, false, false, 0});  // nothing before the next frame's Input phase
  Step();
  ExpectFrame({true, true, false, 1});
  engine::Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.position, Vector2(100.0f, 200.0f));
  EXPECT_EQ(Input::mousePosition(), Vector3(100.0f, 200.0f, 0.0f));  // the finger drives the mouse

  // No event is fed for this frame: the press edge lasts one frame, while held and the touch
  // itself persist.
  Step();
  ExpectFrame({false, true, false, 1});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

  pointer().MoveTo({130.0f, 190.0f});
  // Both moves fall into one frame and add up: from (100, 200) to (140, 190) is a delta of (40,
  // -10). The mouse axes report a tenth of that, 4 and -1, while rawPosition stays at the place of
  // the press.
  pointer().MoveTo({140.0f, 190.0f});
  Step();
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.deltaPosition, Vector2(40.0f, -10.0f));
  EXPECT_EQ(t.rawPosition, Vector2(100.0f, 200.0f));
  EXPECT_NEAR(t.deltaTime, kFrame, 1e-6);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 4.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
  // Without new movement the delta and the axis return to zero instead of keeping their last
  // value.
  Step();
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2());
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);

  pointer().Release();
  Step();
  // An ended touch is still counted in its release frame, so its phase can be read; it is gone one
  // Step later.
  ExpectFrame({false, false, true, 1});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Step();
  ExpectFrame({false, false, false, 0});
}

// A press and release queued before the same Step must not cancel out: the first frame takes the
// press, the second the release.
TEST_F(InputTest, EdgesBetweenTwoFramesAreSpreadOverTwoFrames) {
  pointer().Press({10.0f, 10.0f});
  pointer().Release();
  Step();
  ExpectFrame({true, true, false, 1});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Step();
  ExpectFrame({false, false, true, 1});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Step();
  ExpectFrame({false, false, false, 0});

  // The same with the mouse itself: two clicks fed at once take four frames.
  ScriptedPointer mouse(ScriptedPointer::Kind::Mouse);
  for (int i = 0; i < 2; ++i) {
    mouse.Press({5.0f, 5.0f});
    mouse.Release();
  }
  // Each of the four edges gets its own frame and the fifth is idle. Touches stay 0 because a
  // mouse pointer makes none.
  const Frame expected[] = {{true, true, false, 0}, {false, false, true, 0}, {true, true, false, 0}, {false, false, true, 0},
                            {false, false, false, 0}};
  for (const Frame& f : expected) {
    Step();
    ExpectFrame(f);
  }
}

// However slow the frames, a press or release is seen where it happened: what moves after it
// waits for the next frame, for a finger and for the mouse.
TEST_F(InputTest, MovesAfterAnEdgeWaitForTheNextFrame) {
  pointer().Press({10.0f, 10.0f});
  pointer().MoveTo({60.0f, 10.0f});
  pointer().MoveTo({90.0f, 40.0f});
  pointer().Release();
  Step();
  ExpectFrame({true, true, false, 1});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(10.0f, 10.0f));
  EXPECT_EQ(Input::mousePosition(), Vector3(10.0f, 10.0f, 0.0f));
  // The second frame applies both waiting moves and then the release, so the touch ends at (90,
  // 40).
  Step();
  ExpectFrame({false, false, true, 1});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(90.0f, 40.0f));
  // Lets the ended finger disappear, so the mouse part below starts with no touches.
  Step();

  ScriptedPointer mouse(ScriptedPointer::Kind::Mouse);
  mouse.MoveTo({5.0f, 5.0f});
  mouse.Press({5.0f, 5.0f});
  mouse.MoveTo({50.0f, 5.0f});
  mouse.Release();
  mouse.MoveTo({70.0f, 5.0f});
  // The move before the press shares its frame, x = 5. The move to 50 waits for the release frame,
  // and the move to 70, made after the release, waits for a third.
  const std::pair<Frame, float> expected[] = {
      {{true, true, false, 0}, 5.0f}, {{false, false, true, 0}, 50.0f}, {{false, false, false, 0}, 70.0f}};
  for (const auto& [frame, x] : expected) {
    Step();
    ExpectFrame(frame);
    EXPECT_EQ(Input::mousePosition().x, x);
  }
}

TEST_F(InputTest, FedDuringAFrameShowsInTheNext) {
  // Starts as true so that the false expected after the first Step proves the LateUpdate hook ran.
  bool seenInLateUpdate = true;
  int id = engine().AddFrameHook(engine::FramePhase::Update, [&] { pointer().Press({1.0f, 2.0f}); });
  engine().AddFrameHook(engine::FramePhase::LateUpdate, [&] { seenInLateUpdate = Input::GetMouseButtonDown(0); });
  Step();
  // Stops the feeding hook, so the second Step shows only the press queued during the first.
  engine().RemoveFrameHook(id);
  EXPECT_FALSE(seenInLateUpdate);
  Step();
  EXPECT_TRUE(seenInLateUpdate);
}

TEST_F(InputTest, SeveralFingers) {
  pointer().Press({100.0f, 100.0f}, 0);
  Step();
  // Pressed one frame after finger 0, so the two touches show different phases.
  pointer().Press({300.0f, 100.0f}, 1);
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));  // only the first finger is the mouse

  // Spread: both move; the mouse follows finger 0 only.
  pointer().MoveTo({50.0f, 100.0f}, 0);
  pointer().MoveTo({350.0f, 100.0f}, 1);
  Step();
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(-50.0f, 0.0f));
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(50.0f, 0.0f));
  EXPECT_EQ(Input::touches().size(), 2u);
  EXPECT_EQ(Input::mousePosition(), Vector3(50.0f, 100.0f, 0.0f));

  // Finger 0 leaves: the mouse button goes up, finger 1 stays and is now touch 0.
  pointer().Release(0);
  Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The released finger still counts as a touch in its last frame; only after this Step does
  // finger 1 move to index 0. It doesn't take over the mouse button.
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_FALSE(Input::GetMouseButton(0));

  // Cancelled, not ended.
  pointer().Cancel(1);
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  Step();
  EXPECT_EQ(Input::touchCount(), 0);

  // With multi-touch off a second finger is not reported.
  Input::SetMultiTouchEnabled(false);
  pointer().Press({1.0f, 1.0f}, 0);
  pointer().Press({2.0f, 2.0f}, 1);
  Step();
  EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, QuickTapsCountUp) {
  auto tap = [&](Vector2 at) {
    pointer().Press(at);
    Step();
    // The count is read while the finger is down, before the release. Each tap takes two frames.
    const int count = Input::GetTouch(0).tapCount;
    pointer().Release();
    Step();
    return count;
  };
  EXPECT_EQ(tap({100.0f, 100.0f}), 1);
  EXPECT_EQ(tap({110.0f, 100.0f}), 2);
  EXPECT_EQ(tap({400.0f, 100.0f}), 1);  // too far
  // The next tap lands on the same spot as the last, so only the elapsed second can restart the
  // count.
  Step(1.0);
  EXPECT_EQ(tap({400.0f, 100.0f}), 1);  // too late
}

TEST_F(InputTest, MousePointerHoversScrollsAndUsesOtherButtons) {
  ScriptedPointer mouse(ScriptedPointer::Kind::Mouse);
  mouse.MoveTo({20.0f, 30.0f});
  Step();
  EXPECT_EQ(Input::mousePosition(), Vector3(20.0f, 30.0f, 0.0f));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 0);
  mouse.Press({20.0f, 30.0f}, 1);
  mouse.Scroll({0.0f, 3.0f});
  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0.0f, 3.0f));
  // The axis is a tenth of the scroll delta: 3 gives 0.3.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.3f);
  Step();
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2());
  EXPECT_TRUE(Input::GetMouseButton(1));
}

TEST_F(InputTest, BadQueriesAreErrors) {
  EXPECT_THROW(Input::GetMouseButton(7), std::invalid_argument);
  EXPECT_THROW(Input::GetMouseButtonDown(-1), std::invalid_argument);
  EXPECT_THROW(Input::FeedMouseButton(9, true), std::invalid_argument);
  // With no touches, even index 0 is out of range.
  EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
  // Caught by hand because the message is checked as well as the type.
  try {
    Input::GetAxis("Jump");
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Input Axis Jump is not setup.");
  }
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

// Uses no fixture, since it needs two harnesses in turn, the first destroyed at the end of the
// inner block.
TEST(InputShutdown, AnEngineShutdownForgetsTheInput) {
  {
    testsupport::Harness h;
    h.pointer().Press({1.0f, 1.0f});
    h.Step();
    h.pointer().Press({5.0f, 5.0f}, 1);  // left pending
    ASSERT_TRUE(Input::GetMouseButton(0));
  }
  testsupport::Harness h;
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 0);
  // A press left over from the first engine would surface in this Step.
  h.Step();
  EXPECT_EQ(Input::touchCount(), 0);
  h.pointer().Press({2.0f, 2.0f});
  h.Step();
  EXPECT_EQ(Input::touchCount(), 1);  // and latches again for the new engine
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

}  // namespace
