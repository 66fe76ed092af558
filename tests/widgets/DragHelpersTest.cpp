/*
 * Exercises dragging, resizing, touch callbacks and collider presses by scripting a pointer and
 * stepping frames, then reading back positions, sizes and recorded calls. Pointer changes take
 * effect in the Step that follows them, so a press, a move and a release each need a frame of
 * their own. Where a component is switched off in mid-gesture, the checks come before the next
 * Step, because the gesture has to end inside the switch itself. Rectangles start at the canvas
 * centre, (960, 540) on screen, and the expected numbers are worked out from there.
 */
#include <string>
#include <vector>

#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/MouseEventTrigger.h"
#include "widgets/MyUIDragHelper.h"
#include "widgets/MyUIReSizeHelper.h"
#include "widgets/UITouch.h"
#include "widgets/UIViewDrag.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using vantaro::Dir;
using vantaro::MyUIReSizeHelper;

// Compares by distance with a tolerance of 0.01, because positions that pass through
// screen-to-local conversion need not match bit for bit.
bool Near(const Vector2& a, const Vector2& b) { return (a - b).magnitude() < 1e-2f; }

class DragHelpersTest : public widgets_test::WidgetTest {};

TEST_F(DragHelpersTest, ViewDragFollowsTheFingerAndIsClampedOnlyWhenTheDragEnds) {
  RectTransform* view = Rect("view", Vector2(200, 200));
  auto* drag = view->gameObject()->AddComponent<vantaro::UIViewDrag>();
  Step();
  EXPECT_EQ(drag->screenWidth, 1920);
  EXPECT_EQ(drag->maxX, 960.0f);
  EXPECT_EQ(drag->minY, -540.0f);
  // Each of the 10 steps moves (130, 76), so the drag begins with the pointer at (1130, 616). The
  // view then travels 2300 - 1130 = 1170 and 1300 - 616 = 684, past the limits of 960 and 540 that
  // the release applies.
  DragTo(Vector2(1000, 540), Vector2(2300, 1300), 10);
  // The view keeps its offset from the pointer as it was when the drag began (the first step).
  EXPECT_NEAR(view->localPosition().x, 1170.0f, 1e-2f) << "not clamped during the drag";
  EXPECT_NEAR(view->localPosition().y, 684.0f, 1e-2f);
  pointer().Release();
  Step();
  EXPECT_EQ(view->localPosition(), Vector3(960, 540, 0));
}

TEST_F(DragHelpersTest, DragHelperFollowsThePointerInItsParentWhilePressed) {
  RectTransform* panel = Rect("panel", Vector2(800, 600));
  RectTransform* knob = Rect("knob", Vector2(100, 100), panel);
  knob->SetAnchoredPosition(Vector2(50, 0));
  auto* helper = knob->gameObject()->AddComponent<vantaro::MyUIDragHelper>();
  helper->parentTrans = panel;
  Step();
  pointer().Press(Vector2(1000, 540));  // 40 right of the knob's centre
  Step();
  EXPECT_TRUE(helper->isDraging);
  // Measured from the panel's centre, the press is at x 40 and the knob at x 50. The offset is
  // pointer minus knob, so -10.
  EXPECT_TRUE(Near(helper->offset, Vector2(-10, 0)));
  pointer().MoveTo(Vector2(1100, 600));
  Step();
  // The pointer is now at (140, 60) in the panel; taking away the offset (-10, 0) gives (150, 60).
  EXPECT_TRUE(Near(knob->anchoredPosition(), Vector2(150, 60)));
  pointer().Release();
  Step();
  EXPECT_FALSE(helper->isDraging);
  pointer().Press(Vector2(300, 300));  // outside the knob: nothing follows
  Step();
  pointer().MoveTo(Vector2(200, 200));
  Step();
  EXPECT_TRUE(Near(knob->anchoredPosition(), Vector2(150, 60)));
  pointer().Release();
  Step();
}

TEST_F(DragHelpersTest, HelpersSwitchedOffMidDragEndItThere) {
  // The drag helper stops following; shown again with the finger still down it stays put.
  RectTransform* panel = Rect("panel", Vector2(800, 600));
  RectTransform* knob = Rect("knob", Vector2(100, 100), panel);
  auto* helper = knob->gameObject()->AddComponent<vantaro::MyUIDragHelper>();
  helper->parentTrans = panel;
  Step();
  DragTo(Vector2(960, 540), Vector2(1060, 540), 2);
  EXPECT_TRUE(Near(knob->anchoredPosition(), Vector2(100, 0)));
  // Off and on again with no frame between, so the drag has to be dropped by the deactivation
  // itself and not by a later update.
  knob->gameObject()->SetActive(false);
  knob->gameObject()->SetActive(true);
  EXPECT_FALSE(helper->isDraging);
  // The finger is still down from the earlier press. Had the drag survived, the knob would end at
  // (200, 100).
  MoveTo(Vector2(1060, 540), Vector2(1160, 640), 2);
  EXPECT_TRUE(Near(knob->anchoredPosition(), Vector2(100, 0))) << "no press is left to follow";
  pointer().Release();
  Step();

  // The view drag ends with its clamp, and the rest of that gesture does not move it.
  RectTransform* view = Rect("view", Vector2(200, 200));
  auto* drag = view->gameObject()->AddComponent<vantaro::UIViewDrag>();
  Step();
  // With 5 steps the drag begins at (1260, 692), which leaves the view at (1040, 608), beyond both
  // limits. Only then does the clamp on switching off have something to change. The press at x
  // 1000 also misses the knob, which now spans 1010 to 1110.
  DragTo(Vector2(1000, 540), Vector2(2300, 1300), 5);
  drag->SetEnabled(false);
  EXPECT_EQ(view->localPosition(), Vector3(960, 540, 0)) << "clamped as at the drag's end";
  drag->SetEnabled(true);
  // Enabling the component again must not pick up the old gesture, neither through these moves nor
  // through the release after them.
  MoveTo(Vector2(2300, 1300), Vector2(2400, 1400), 2);
  pointer().Release();
  Step();
  EXPECT_EQ(view->localPosition(), Vector3(960, 540, 0));
}

// Fixture for the resize handles. The window starts with its edges at 760, 1160, 390 and 690, and
// the expected values below are counted from these.
class ResizeTest : public widgets_test::WidgetTest {
 protected:
  // A 400 × 300 window at the screen's centre with a handle on `d`.
  MyUIReSizeHelper* Handle(Dir d) {
    // The handle's own size of 1 × 1 does not matter, since the helper lays it out anew. Both
    // parentTrans and dir must be set before the Step, after which the placement is in effect.
    window = Rect("window", Vector2(400, 300));
    RectTransform* handle = Rect("handle", Vector2(1, 1), window);
    auto* helper = handle->gameObject()->AddComponent<MyUIReSizeHelper>();
    helper->parentTrans = window;
    helper->dir = d;
    Step();
    return helper;
  }
  // The window's screen edges: left, right, bottom, top.
  std::vector<float> Edges() const {
    // Corner 0 is the bottom left and corner 2 the top right, so these two give all four edges.
    const auto c = window->GetWorldCorners();
    return {c[0].x, c[2].x, c[0].y, c[2].y};
  }
  // Replaced by each call of Handle, so Edges reports on the latest window.
  RectTransform* window = nullptr;
};

TEST_F(ResizeTest, HandlesPlaceThemselvesOnTheirEdgeOrCorner) {
  struct Case {
    Dir dir;
    Vector2 anchorMin, anchorMax, offsetMin, offsetMax;
  };
  // An edge handle is 5 thick, centred on its edge, and stops 5 short of both ends; on the 300
  // high window the left one is 290 high. A corner handle is a 10 × 10 square centred on the
  // corner, so it reaches 5 inward and fills just that gap.
  const Case cases[] = {
      {Dir::Left, {0, 0}, {0, 1}, {-2.5f, 5}, {2.5f, -5}},
      {Dir::Right, {1, 0}, {1, 1}, {-2.5f, 5}, {2.5f, -5}},
      {Dir::Top, {0, 1}, {1, 1}, {5, -2.5f}, {-5, 2.5f}},
      {Dir::Bottom, {0, 0}, {1, 0}, {5, -2.5f}, {-5, 2.5f}},
      {Dir::LeftTop, {0, 1}, {0, 1}, {-5, -5}, {5, 5}},
      {Dir::RightBottom, {1, 0}, {1, 0}, {-5, -5}, {5, 5}},
  };
  for (const Case& c : cases) {
    auto* rect = dynamic_cast<RectTransform*>(Handle(c.dir)->transform());
    EXPECT_EQ(rect->anchorMin(), c.anchorMin) << static_cast<int>(c.dir);
    EXPECT_EQ(rect->anchorMax(), c.anchorMax) << static_cast<int>(c.dir);
    EXPECT_TRUE(Near(rect->offsetMin(), c.offsetMin)) << static_cast<int>(c.dir);
    EXPECT_TRUE(Near(rect->offsetMax(), c.offsetMax)) << static_cast<int>(c.dir);
  }
}

TEST_F(ResizeTest, TheLeftHandleWidensWhileTheRightEdgeStaysAndStopsAtZero) {
  MyUIReSizeHelper* helper = Handle(Dir::Left);
  auto* image = helper->GetComponent<engine::Image>();
  pointer().Press(Vector2(760, 540));
  Step();
  EXPECT_EQ(image->color, engine::Color(1, 0, 0, 1)) << "the pointer is over the handle";
  // During the resize the pivot sits on the side away from the handle, so a change of size moves
  // the left edge and leaves the right one at 1160.
  EXPECT_EQ(window->pivot(), Vector2(1, 1));
  EXPECT_EQ(Edges(), (std::vector<float>{760, 1160, 390, 690})) << "the pivot moved, the window did not";
  // The new width is 1160 - 660 = 500. The 20 pixels upward must have no effect.
  pointer().MoveTo(Vector2(660, 560));
  Step();
  EXPECT_EQ(window->sizeDelta(), Vector2(500, 300)) << "an edge handle keeps the height";
  EXPECT_EQ(Edges(), (std::vector<float>{660, 1160, 390, 690}));
  // This is 340 beyond the fixed right edge. The width stops at 0 instead of turning negative, and
  // the window collapses onto x = 1160.
  pointer().MoveTo(Vector2(1500, 540));
  Step();
  EXPECT_EQ(window->sizeDelta(), Vector2(0, 300));
  pointer().Release();
  Step();
  EXPECT_EQ(window->pivot(), Vector2(0.5f, 0.5f));
  EXPECT_EQ(Edges(), (std::vector<float>{1160, 1160, 390, 690})) << "releasing keeps the window in place";
  EXPECT_EQ(image->color, engine::Color(0, 0, 0, 0));
}

TEST_F(ResizeTest, AHandleSwitchedOffMidResizeEndsItAsAReleaseWould) {
  MyUIReSizeHelper* helper = Handle(Dir::Left);
  pointer().Press(Vector2(760, 540));
  Step();
  pointer().MoveTo(Vector2(660, 540));
  Step();
  EXPECT_EQ(window->sizeDelta(), Vector2(500, 300));
  // Putting the pivot back to the centre also has to shift the position, or the window would jump;
  // the edges are compared for that reason, with no frame in between.
  helper->gameObject()->SetActive(false);
  EXPECT_FALSE(helper->isDraging);
  EXPECT_EQ(window->pivot(), Vector2(0.5f, 0.5f)) << "the pivot goes back";
  EXPECT_EQ(Edges(), (std::vector<float>{660, 1160, 390, 690})) << "and the window stays where it is";
  helper->gameObject()->SetActive(true);
  // A resize still running would make the window 1160 - 460 = 700 wide.
  pointer().MoveTo(Vector2(460, 540));
  Step();
  EXPECT_EQ(window->sizeDelta(), Vector2(500, 300)) << "shown again, it no longer resizes";
  pointer().Release();
  Step();
  EXPECT_EQ(window->pivot(), Vector2(0.5f, 0.5f));
}

TEST_F(ResizeTest, SizesStayWithinTheirLimits) {
  MyUIReSizeHelper* helper = Handle(Dir::RightTop);
  (void)helper;
  pointer().Press(Vector2(1160, 690));
  Step();
  // From the fixed corner (760, 390) the pointer asks for 1159 × 689. The width is cut to 1080 and
  // the height of 689 is taken as it is.
  pointer().MoveTo(Vector2(1919, 1079));
  Step();
  EXPECT_EQ(window->sizeDelta(), Vector2(1080, 300 + 389)) << "the width stops at 1080";
  // Left of and below the fixed corner both sizes would be negative, so both stop at 0.
  pointer().MoveTo(Vector2(0, 0));
  Step();
  EXPECT_EQ(window->sizeDelta(), Vector2(0, 0));
  pointer().Release();
  Step();
}

TEST_F(DragHelpersTest, UITouchAppendsAndRunsEveryCallbackOfItsEvent) {
  auto* touch = Rect("pad", Vector2(400, 400))->gameObject()->AddComponent<vantaro::UITouch>();
  std::vector<std::string> seen;
  // Kept in a variable so that the same entry can be set twice; it then runs twice for one drag
  // event.
  vantaro::UITouch::Action::Entry drag = [&](engine::PointerEventData) { seen.push_back("drag"); };
  touch->SetDragAction(drag);
  touch->SetDragAction(drag);
  touch->SetBeginDragAction([&](engine::PointerEventData) { seen.push_back("begin"); });
  touch->SetEndDragAction([&](engine::PointerEventData) { seen.push_back("end"); });
  touch->SetOnPointerDownAction([&](engine::PointerEventData e) { seen.push_back("down@" + std::to_string(int(e.position.x))); });
  touch->SetOnPointerUpAction([&](engine::PointerEventData) { seen.push_back("up"); });
  // The single move both begins the drag and delivers its first drag event. On release the up
  // callback comes before the end of the drag.
  DragTo(Vector2(960, 540), Vector2(1000, 540), 1);
  pointer().Release();
  Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"down@960", "begin", "drag", "drag", "up", "end"}));
}

TEST_F(DragHelpersTest, MouseEventTriggerHearsPressesOnItsCollider) {
  GameObject::Create("eye")->AddComponent<engine::Camera>();
  auto* ball = GameObject::Create("ball");
  ball->AddComponent<engine::SphereCollider>();
  // Puts the ball in front of the camera at the middle of the screen, where the pointer presses.
  // It is hit through its collider and has no rectangle.
  ball->transform()->SetPosition(Vector3(0, 0, 10));
  auto* trigger = ball->AddComponent<vantaro::MouseEventTrigger>();
  std::vector<std::string> seen;
  // This first click runs before either callback is set, so it shows that a hit with nothing to
  // call passes quietly.
  pointer().Press(Vector2(960, 540));
  Step();
  pointer().Release();
  Step();
  EXPECT_TRUE(seen.empty()) << "absent callbacks are skipped";
  trigger->onMouseDown = [&] { seen.push_back("down"); };
  trigger->onMouseUp = [&] { seen.push_back("up"); };
  pointer().Press(Vector2(100, 100));  // beside the ball
  Step();
  pointer().Release();
  Step();
  pointer().Press(Vector2(960, 540));
  Step();
  // The pointer leaves the ball before the release, yet "up" is still expected: it belongs to the
  // object that took the press, not to what lies under the pointer at the end.
  pointer().MoveTo(Vector2(1500, 540));
  Step();
  pointer().Release();
  Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
}

}  // namespace
