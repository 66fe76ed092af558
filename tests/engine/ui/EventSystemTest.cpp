/*
 * Scripts a pointer over boxes and colliders and compares the handler calls that result, mostly in
 * exact order. Recorder, Clicker and Dragger write "object:event" lines through g_log into the
 * fixture's log_. A test builds its objects, changes the pointer's state, calls Step so that the
 * frame turns the state into events, and drains the log with Take. Pointer changes have no effect
 * on the log until a frame runs, so each Press, MoveTo or Release is followed by its own Step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/MouseEvents.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/Harness.h"
#include "tests/support/UiCanvas.h"

namespace {

using engine::GameObject;
using engine::Object;
using engine::PointerEventData;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// Points at the running test's log from SetUp until TearDown and is null otherwise.
std::vector<std::string>* g_log = nullptr;

// Writes "object:event" for every event it receives.
class Recorder : public engine::MonoBehaviour,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IInitializePotentialDragHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler,
                 public engine::ISelectHandler,
                 public engine::IUpdateSelectedHandler,
                 public engine::IMouseHandler {
 public:
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData& d) override {
    Note("down");
    // Copied out of the event so that a test can read it after the frame.
    lastPressPosition = d.pressPosition;
  }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData& d) override {
    Note("click");
    // Holds the count of the latest click only: 2 after a double click, 1 again after a pause.
    clickCount = d.clickCount;
  }
  void OnInitializePotentialDrag(PointerEventData&) override { Note("potential"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData& d) override {
    Note("drag");
    lastDelta = d.delta;
  }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  void OnSelect(engine::BaseEventData&) override { Note("select"); }
  void OnUpdateSelected(engine::BaseEventData&) override { Note("updateSelected"); }
  void OnMouseDown() override { Note("mouseDown"); }
  void OnMouseDrag() override { Note("mouseDrag"); }
  void OnMouseUp() override { Note("mouseUp"); }
  void OnMouseUpAsButton() override { Note("mouseUpAsButton"); }

  Vector2 lastPressPosition, lastDelta;
  int clickCount = 0;

 private:
  void Note(const char* what) {
    // An event that arrives while no test log is attached is dropped.
    if (g_log) g_log->push_back(name() + ":" + what);
  }
};

// Only the press and click side, and only the drag side.
class Clicker : public engine::MonoBehaviour,
                public engine::IPointerEnterHandler,
                public engine::IPointerExitHandler,
                public engine::IPointerDownHandler,
                public engine::IPointerUpHandler,
                public engine::IPointerClickHandler {
 public:
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }

 private:
  // Unlike the recorder's version this one has no null check, so events may reach it only while a
  // log is attached.
  void Note(const char* what) { g_log->push_back(name() + ":" + what); }
};

// Implements no down, up or click handler, so a press inside it leaves only its drag events. Enter
// and exit are present because hovering is reported to this object as well as to the child inside
// it.
class Dragger : public engine::MonoBehaviour,
                public engine::IPointerEnterHandler,
                public engine::IPointerExitHandler,
                public engine::IInitializePotentialDragHandler,
                public engine::IBeginDragHandler,
                public engine::IDragHandler,
                public engine::IEndDragHandler {
 public:
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnInitializePotentialDrag(PointerEventData&) override { Note("potential"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData& d) override {
    Note("drag");
    // Movement since the previous frame, not since the press.
    lastDelta = d.delta;
  }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  Vector2 lastDelta;

 private:
  void Note(const char* what) { g_log->push_back(name() + ":" + what); }
};

// Destroys its own object at once from one of its handlers ("down" or "click"), as a script's
// button handler that tears its screen down does.
class SelfDestroyer : public engine::MonoBehaviour,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerDownHandler,
                      public engine::IPointerClickHandler {
 public:
  // Left empty it matches neither event, and the object survives.
  std::string when;
  // Does nothing itself, but makes the object one that takes enter events, so it is destroyed
  // while the pointer is inside it.
  void OnPointerEnter(PointerEventData&) override {}
  void OnPointerDown(PointerEventData&) override { Maybe("down"); }
  void OnPointerClick(PointerEventData&) override { Maybe("click"); }

 private:
  void Maybe(const char* what) {
    // This component goes with its object while its own handler is still running, so no member may
    // be touched after the call.
    if (when == what) Object::DestroyImmediate(gameObject());
  }
};

class EventSystemTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    // Attached before any box exists, so no recorder can run without a log.
    g_log = &log_;
    canvas = testsupport::MakeUiCanvas();
  }
  // log_ is a member and is destroyed before the Harness base. Clearing the pointer keeps a late
  // event from writing into a dead vector.
  void TearDown() override { g_log = nullptr; }

  // A graphic with a recorder, centred at screen point `at` (canvas units are pixels here).
  RectTransform* Box(const char* name, const Vector2& at, const Vector2& size, RectTransform* parent = nullptr,
                     bool recorder = true) {
    auto* go = GameObject::Create(name);
    auto* rt = go->AddComponent<RectTransform>();
    // Parent first, then the world position: with false the local values are kept, so a position
    // set earlier would shift with the parent. In this order a nested box also takes its place in
    // screen coordinates.
    rt->SetParent(parent ? parent : canvas->rectTransform(), false);
    rt->SetSizeDelta(size);
    rt->SetPosition(Vector3(at.x, at.y, 0));
    // The image is what the pointer hits. A box without a recorder is therefore still hit, but
    // handles nothing.
    go->AddComponent<engine::Image>();
    if (recorder) go->AddComponent<Recorder>();
    return rt;
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    // Swapping empties the log, so each check sees only the events since the previous Take.
    out.swap(log_);
    return out;
  }
  using Events = std::vector<std::string>;

  engine::Canvas* canvas = nullptr;
  std::vector<std::string> log_;
};

TEST_F(EventSystemTest, AClickUnderTheDragThresholdAndADragBeyondIt) {
  // A clickable item inside a draggable list: the press goes to the item, the drag to the list.
  RectTransform* list = Box("list", Vector2(500, 500), Vector2(400, 400));
  RectTransform* item = Box("item", Vector2(500, 500), Vector2(200, 200), list);
  // A Recorder handles every event, so the item would keep the drag for itself. Replacing both
  // recorders splits the roles between item and list.
  Object::DestroyImmediate(list->GetComponent<Recorder>());
  list->gameObject()->AddComponent<Dragger>();
  Object::DestroyImmediate(item->GetComponent<Recorder>());
  item->gameObject()->AddComponent<Clicker>();
  pointer().Press(Vector2(500, 500));
  Step();
  // Enter is reported from the hit object outwards. The item has no drag handler, so the potential
  // drag climbs to the list.
  EXPECT_EQ(Take(), (Events{"item:enter", "list:enter", "item:down", "list:potential"}));
  pointer().MoveTo(Vector2(509, 500));  // 9 px: still a click
  Step();
  EXPECT_TRUE(engine::EventSystem::current()->IsPointerOverGameObject(0));
  pointer().Release();
  Step();
  EXPECT_FALSE(engine::EventSystem::current()->IsPointerOverGameObject(0));
  // Releasing also ends this pointer's presence, so both objects get an exit without any further
  // movement.
  EXPECT_EQ(Take(), (Events{"item:up", "item:click", "item:exit", "list:exit"}));

  pointer().Press(Vector2(500, 500));
  Step();
  Take();
  // Six pixels in all, below the threshold, so no handler hears anything.
  pointer().MoveTo(Vector2(506, 500));
  Step();
  EXPECT_EQ(Take(), Events{});
  pointer().MoveTo(Vector2(510, 500));  // 10 px from the press: a drag, and no click any more
  Step();
  // The drag begins first, then the item gets its up without a click, and the first drag event
  // follows in the same frame.
  EXPECT_EQ(Take(), (Events{"list:begin", "item:up", "list:drag"}));
  pointer().MoveTo(Vector2(530, 510));
  Step();
  EXPECT_EQ(Take(), (Events{"list:drag"}));
  // From (510, 500) to (530, 510) within one frame.
  EXPECT_EQ(list->GetComponent<Dragger>()->lastDelta, Vector2(20, 10));
  pointer().Release();
  Step();
  // The item received its up when the drag began, so the release brings it no second one.
  EXPECT_EQ(Take(), (Events{"list:end", "item:exit", "list:exit"}));
}

TEST_F(EventSystemTest, APressSelectsAndTheSelectionIsUpdatedEveryFrame) {
  Box("field", Vector2(500, 500), Vector2(200, 200));
  pointer().Press(Vector2(500, 500));
  Step();
  // Selection comes before enter and down, and the newly selected object already gets its update
  // in the same frame.
  EXPECT_EQ(Take(), (Events{"field:select", "field:enter", "field:down", "field:potential", "field:updateSelected"}));
  // The pointer is held still, so the per-frame selection update is the only event left.
  RunFrames(2);
  EXPECT_EQ(Take(), (Events{"field:updateSelected", "field:updateSelected"}));
  EXPECT_EQ(engine::EventSystem::current()->currentSelectedGameObject()->name(), "field");
  pointer().Release();
  Step();
  Take();
  pointer().Press(Vector2(1500, 900));  // nothing there: the selection ends
  Step();
  // A Recorder has no deselect handler, so the log stays empty. The missing updateSelected shows
  // that the selection ended before this frame's update.
  EXPECT_EQ(Take(), Events{});
  EXPECT_EQ(engine::EventSystem::current()->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, EnterAndExitFollowThePointerAcrossRects) {
  RectTransform* panel = Box("panel", Vector2(500, 500), Vector2(400, 200));
  Box("left", Vector2(400, 500), Vector2(100, 100), panel);
  Box("right", Vector2(600, 500), Vector2(100, 100), panel);
  // A mouse of its own, because hovering without a button is what is tested here.
  testsupport::ScriptedPointer mouse(testsupport::ScriptedPointer::Kind::Mouse);
  mouse.MoveTo(Vector2(400, 500));
  Step();
  EXPECT_EQ(Take(), (Events{"left:enter", "panel:enter"}));
  // x = 500 lies between the left box (350 to 450) and the right one (550 to 650), but inside the
  // panel (300 to 700).
  mouse.MoveTo(Vector2(500, 500));  // between the two: over the panel only
  Step();
  EXPECT_EQ(Take(), (Events{"left:exit"}));
  mouse.MoveTo(Vector2(600, 500));
  Step();
  // The panel was never left, so it gets no second enter.
  EXPECT_EQ(Take(), (Events{"right:enter"}));
  mouse.MoveTo(Vector2(1500, 500));
  Step();
  // Exits run from the inner object outwards, the same order as enters.
  EXPECT_EQ(Take(), (Events{"right:exit", "panel:exit"}));
}

TEST_F(EventSystemTest, LaterSiblingsAreHitFirstUnlessACanvasGroupLetsHitsPass) {
  RectTransform* back = Box("back", Vector2(500, 500), Vector2(200, 200));
  RectTransform* front = Box("front", Vector2(500, 500), Vector2(200, 200));
  // Performs a full press and release and returns only the click events, draining the rest so that
  // calls do not affect each other.
  auto click = [&] {
    pointer().Press(Vector2(500, 500));
    Step();
    pointer().Release();
    Step();
    Events clicks;
    for (const std::string& e : Take())
      if (e.ends_with(":click")) clicks.push_back(e);
    return clicks;
  };
  EXPECT_EQ(click(), (Events{"front:click"}));
  auto* group = front->gameObject()->AddComponent<engine::CanvasGroup>();
  // The front box is still drawn on top, but hits now pass through to the one behind.
  group->blocksRaycasts = false;
  EXPECT_EQ(click(), (Events{"back:click"}));
  group->blocksRaycasts = true;
  // Moving front to the first place makes back the later sibling, and so the first one hit.
  front->SetAsFirstSibling();
  EXPECT_EQ(click(), (Events{"back:click"}));
  // Taking the image out of hit testing works per graphic, without any group.
  back->gameObject()->GetComponent<engine::Image>()->raycastTarget = false;
  EXPECT_EQ(click(), (Events{"front:click"}));
  // A group below that lets hits pass covers its whole subtree; ignoreParentGroups stops it.
  auto* outer = canvas->gameObject()->AddComponent<engine::CanvasGroup>();
  outer->blocksRaycasts = false;
  // The front box's own group blocks hits again, yet the group above it still lets them pass, so
  // nothing is clicked.
  EXPECT_EQ(click(), Events{});
  // Only the front box can answer now, since the image of the back box is still no raycast target.
  group->ignoreParentGroups = true;
  EXPECT_EQ(click(), (Events{"front:click"}));
}

TEST_F(EventSystemTest, EventsGoToTheNearestHandlerUpTheHierarchy) {
  RectTransform* card = Box("card", Vector2(500, 500), Vector2(300, 300));
  // Without a recorder the icon is hit but handles nothing, so its events must climb to the card.
  Box("icon", Vector2(500, 500), Vector2(50, 50), card, false);
  pointer().Press(Vector2(500, 500));
  Step();
  pointer().Release();
  Step();
  const Events events = Take();
  EXPECT_NE(std::find(events.begin(), events.end(), "card:down"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "card:click"), events.end());
  EXPECT_EQ(card->GetComponent<Recorder>()->lastPressPosition, Vector2(500, 500));
}

TEST_F(EventSystemTest, RotatedAndScaledRectsAreHitWhereTheyAre) {
  // Scaled, the bar is 400 by 20. Turned by 90 degrees it covers x from 490 to 510 and y from 300
  // to 700.
  RectTransform* bar = Box("bar", Vector2(500, 500), Vector2(200, 20));
  bar->SetLocalEulerAngles(Vector3(0, 0, 90));
  bar->SetLocalScale(Vector3(2, 1, 1));
  engine::EventSystem* system = engine::EventSystem::current();
  std::vector<engine::RaycastResult> hits;
  PointerEventData probe;
  probe.position = Vector2(500, 690);  // the long axis now runs vertically, 400 long
  system->RaycastAll(probe, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject.get(), bar->gameObject());
  // This point would lie inside the bar if its rotation were ignored.
  probe.position = Vector2(600, 500);
  // The same vector is passed again, so the empty result also shows that RaycastAll drops the
  // earlier hits.
  system->RaycastAll(probe, hits);
  EXPECT_TRUE(hits.empty());
}

TEST_F(EventSystemTest, CollidersSeenByACameraTakePressesBehindTheUi) {
  auto* eye = GameObject::Create("eye");
  auto* camera = eye->AddComponent<engine::Camera>();
  // This raycaster lets the event system find colliders. The mouse events do not depend on it.
  eye->AddComponent<engine::PhysicsRaycaster>();
  auto* ball = GameObject::Create("ball");
  ball->AddComponent<engine::SphereCollider>();
  ball->AddComponent<Recorder>();
  // Straight ahead of the camera at the origin, so it appears at the screen centre (960, 540).
  ball->transform()->SetPosition(Vector3(0, 0, 10));
  (void)camera;
  pointer().Press(Vector2(960, 540));
  Step();
  // A second frame with the button held is needed for mouseDrag, which is not sent in the frame of
  // the press.
  Step();
  pointer().Release();
  Step();
  const Events events = Take();
  for (const char* e : {"ball:down", "ball:click", "ball:mouseDown", "ball:mouseDrag", "ball:mouseUp", "ball:mouseUpAsButton"})
    EXPECT_NE(std::find(events.begin(), events.end(), e), events.end()) << e;
  // UI over the ball takes the press first.
  Box("cover", Vector2(960, 540), Vector2(100, 100));
  pointer().Press(Vector2(960, 540));
  Step();
  const Events covered = Take();
  EXPECT_NE(std::find(covered.begin(), covered.end(), "cover:down"), covered.end());
  EXPECT_EQ(std::find(covered.begin(), covered.end(), "ball:down"), covered.end());
  EXPECT_NE(std::find(covered.begin(), covered.end(), "ball:mouseDown"), covered.end()) << "mouse events ignore the UI";
}

TEST_F(EventSystemTest, DoubleClicksCountUp) {
  Recorder* r = Box("button", Vector2(500, 500), Vector2(100, 100))->GetComponent<Recorder>();
  for (int i = 0; i < 2; ++i) {
    pointer().Press(Vector2(500, 500));
    // Short frames put the two presses 0.1 seconds apart, close enough to count as a double click.
    Step(0.05);
    pointer().Release();
    Step(0.05);
  }
  EXPECT_EQ(r->clickCount, 2);
  // A pause of one second starts the count again at 1.
  Step(1.0);
  pointer().Press(Vector2(500, 500));
  Step(0.05);
  pointer().Release();
  Step(0.05);
  EXPECT_EQ(r->clickCount, 1);
}

}  // namespace

namespace {

TEST_F(EventSystemTest, CollidersHearTheMouseWithoutAnEventSystem) {
  // Without the event system the ball gets no pointer events, so the exact log compared below
  // holds mouse events only.
  engine::Object::DestroyImmediate(engine::EventSystem::current()->gameObject());
  GameObject::Create("eye")->AddComponent<engine::Camera>();
  auto* ball = GameObject::Create("ball");
  ball->AddComponent<engine::SphereCollider>();
  ball->AddComponent<Recorder>();
  ball->transform()->SetPosition(Vector3(0, 0, 10));
  pointer().Press(Vector2(960, 540));
  Step();
  // The pointer leaves the ball with the button held. The ball still gets the drag and the up,
  // because the press belongs to it.
  pointer().MoveTo(Vector2(1500, 540));
  Step();
  pointer().Release();
  Step();
  EXPECT_EQ(Take(), (Events{"ball:mouseDown", "ball:mouseDrag", "ball:mouseUp"})) << "released off the ball: no button";
  EXPECT_EQ(engine::MouseEvents::pressed(), nullptr);
}

TEST_F(EventSystemTest, AHandlerMayDestroyTheObjectUnderThePointerAtOnce) {
  // With "down" the object is gone before the release, and with "click" it disappears while the
  // release is being handled.
  for (const char* when : {"down", "click"}) {
    SCOPED_TRACE(when);
    RectTransform* back = Box("back", Vector2(300, 300), Vector2(400, 400));
    RectTransform* button = Box("button", Vector2(300, 300), Vector2(100, 100), nullptr, false);
    button->gameObject()->AddComponent<SelfDestroyer>()->when = when;
    // The Ref reads as null once the object is destroyed, while the raw button pointer must not be
    // used after the press.
    const engine::Ref<GameObject> gone(button->gameObject());
    pointer().Press(Vector2(300, 300));
    Step();
    pointer().Release();
    Step();
    EXPECT_EQ(gone.get(), nullptr);
    // Events of the first press are discarded, since only the later one is compared.
    Take();
    // The pointer goes on working over what is left.
    pointer().Press(Vector2(300, 300));
    Step();
    pointer().Release();
    Step();
    Events presses;
    for (const std::string& e : Take())
      if (e == "back:down" || e == "back:up" || e == "back:click") presses.push_back(e);
    EXPECT_EQ(presses, (Events{"back:down", "back:up", "back:click"}));
    // Takes the pointer off the back box before that box is destroyed, so the next round starts
    // with nothing under the pointer.
    pointer().MoveTo(Vector2(1500, 1000));
    Step();
    // Each round builds its own back box. One left over would stay among the objects hit in the
    // next round.
    Object::DestroyImmediate(back->gameObject());
  }
}

}  // namespace
