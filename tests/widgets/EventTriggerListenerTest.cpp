// The pointer event relay through the real event system and a scripted pointer, and from Lua.
#include "widgets/EventTriggerListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/register_lua.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/register_lua.h"
#include "script/Bindings.h"
#include "script/State.h"
#include "tests/script/ScriptTesting.h"
#include "tests/support/Harness.h"
#include "tests/support/UiCanvas.h"
#include "widgets/register_lua.h"

namespace vantaro {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Fixture with a 200 × 100 button centred on (500, 500) and a 100 × 50 label inside it. The button
// covers x 400 to 600 and the label x 450 to 550, so a press at (500, 500) lands on the label and
// has to travel up to the relay on the button.
class EventTriggerListenerTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    canvas = testsupport::MakeUiCanvas();
    button = GameObject::Create("button");
    auto* rt = button->AddComponent<engine::RectTransform>();
    rt->SetParent(canvas->rectTransform(), false);
    rt->SetSizeDelta(Vector2(200, 100));
    // Set after the parenting, as a world position, so that the button's centre is at pixel (500,
    // 500) whatever the canvas's own origin.
    rt->SetPosition(Vector3(500, 500, 0));
    button->AddComponent<engine::Image>();
    // A child takes the hits; the relay reports its own object.
    auto* child = GameObject::Create("label");
    auto* crt = child->AddComponent<engine::RectTransform>();
    crt->SetParent(rt, false);
    crt->SetSizeDelta(Vector2(100, 50));
    child->AddComponent<engine::Image>();
    // No relay was added by hand: Get creates it on first use and later returns the same one.
    relay = EventTriggerListener::Get(button);
  }

  // A recorder whose capture lives on the heap, as script callbacks do.
  EventTriggerListener::Pointer Record(std::string name) {
    // Records the name of the object passed to the callback, not just the event, so a relay that
    // reported the label would show up as "@label".
    return [this, name](GameObject* go, engine::PointerEventData) { events.push_back(name + "@" + go->name()); };
  }

  engine::Canvas* canvas = nullptr;
  GameObject* button = nullptr;
  EventTriggerListener* relay = nullptr;
  // Calls in the order they arrived; the tests compare the whole list, so a surplus or misplaced
  // call fails too.
  std::vector<std::string> events;
};

TEST_F(EventTriggerListenerTest, GetGivesTheOneRelayOfAnObjectAndNothingWithoutOne) {
  EXPECT_EQ(EventTriggerListener::Get(button), relay);
  EXPECT_EQ(button->GetComponents<EventTriggerListener>().size(), 1u);
  EXPECT_EQ(EventTriggerListener::Get(nullptr), nullptr);
  EXPECT_TRUE(log().Has(engine::LogLevel::Error, "EventTriggerListener_go_is_NULL"));
}

TEST_F(EventTriggerListenerTest, PressHoldAndReleaseCallDownOnceHeldEachFrameAndUpOnce) {
  int held = 0;
  relay->AddOnDownEvent(Record("down"));
  relay->AddOnUpEvent(Record("up"));
  relay->AddOnClickEvent(Record("click"));
  relay->AddOnDowning([&held] { ++held; });
  pointer().Press(Vector2(500, 500));
  Step();
  EXPECT_TRUE(relay->isOnDown);
  // The frame of the press can already run the held callback, so the count starts after it and
  // covers just the five frames that follow.
  const int afterPress = held;
  RunFrames(5);
  EXPECT_EQ(held - afterPress, 5) << "once in each frame while held";
  pointer().Release();
  Step();
  EXPECT_FALSE(relay->isOnDown);
  RunFrames(3);
  EXPECT_EQ(held - afterPress, 5) << "nothing after the release";
  EXPECT_EQ(events, (std::vector<std::string>{"down@button", "up@button", "click@button"}));
}

// The event system tells a hidden object nothing of the release: switching the relay off ends
// its press and drag there, and the rest of that gesture is not delivered twice.
TEST_F(EventTriggerListenerTest, SwitchedOffWhilePressedItEndsThePressAsAReleaseWould) {
  enum class Off { HideObject, HideParent, DisableRelay };
  for (Off off : {Off::HideObject, Off::HideParent, Off::DisableRelay}) {
    SCOPED_TRACE(static_cast<int>(off));
    events.clear();
    // Assigned rather than added, because the loop reuses one relay: adding would pile up
    // recorders, and the second pass would log every event twice.
    relay->onDown = Record("down");
    relay->onUp = Record("up");
    relay->onBeginDrag = Record("begin");
    relay->onEndDrag = Record("end");
    relay->onClick = Record("click");
    int held = 0;
    // Refers to this pass's counter. Registering replaces the callback of the pass before, whose
    // counter no longer exists.
    relay->AddOnDowning([&held] { ++held; });
    auto setOn = [&](bool on) {
      if (off == Off::HideObject) button->SetActive(on);
      if (off == Off::HideParent) canvas->gameObject()->SetActive(on);
      if (off == Off::DisableRelay) relay->SetEnabled(on);
    };
    pointer().Press(Vector2(500, 500));
    Step();
    // 60 pixels are enough to begin a drag, so the switch-off has both a press and a drag to end.
    pointer().MoveTo(Vector2(560, 500));
    Step();
    // No Step follows before the checks, so "up" and "end" must be delivered from within the
    // switch, in the order a release gives them.
    setOn(false);
    EXPECT_FALSE(relay->isOnDown);
    EXPECT_EQ(events, (std::vector<std::string>{"down@button", "begin@button", "up@button", "end@button"}));
    setOn(true);
    // Clears the calls made during the real press; from here on each call would mean that the
    // relay still believes it is held.
    held = 0;
    RunFrames(3);
    EXPECT_EQ(held, 0) << "no finger down for the relay";
    // x 580 is still on the button, so the release that follows lands on the relay's own object
    // and could be taken for a click.
    pointer().MoveTo(Vector2(580, 500));
    Step();
    pointer().Release();
    Step();
    EXPECT_EQ(events.size(), 4u) << "the late release of that press is not a second one, nor a click";
    EXPECT_FALSE(relay->isOnDown);

    // The next press is whole again.
    events.clear();
    pointer().Press(Vector2(500, 500));
    Step();
    RunFrames(2);
    // One call in the frame of the press and one in each of the two frames after it.
    EXPECT_EQ(held, 3);
    pointer().Release();
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"down@button", "up@button", "click@button"}));
  }
}

TEST_F(EventTriggerListenerTest, DragOutRunsAtTheEndOfADragOnly) {
  relay->AddOnDragEvent(Record("drag"));
  relay->AddOnDragOutEvent(Record("end"));
  relay->onBeginDrag = Record("begin");
  pointer().Press(Vector2(500, 500));
  Step();
  pointer().MoveTo(Vector2(540, 500));
  Step();
  pointer().MoveTo(Vector2(560, 500));
  Step();
  // Two moves have been made by now, so the callback added through AddOnDragOutEvent depends on
  // the drag ending and not on its movement.
  EXPECT_EQ(std::count(events.begin(), events.end(), "end@button"), 0);
  pointer().Release();
  Step();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "begin@button");
  EXPECT_EQ(events.back(), "end@button");
  // How many drag events two moves produce is left open; only their presence between "begin" and
  // "end" matters.
  EXPECT_GE(std::count(events.begin(), events.end(), "drag@button"), 1);
}

TEST_F(EventTriggerListenerTest, RemovalTakesTheMostRecentRegistrationAndHeldIsReplaced) {
  auto f = Record("f");
  relay->AddOnClickEvent(f);
  relay->AddOnClickEvent(f);
  // f was added twice and one removal takes away one entry, so the click below records it once.
  // Removing a callback that was never added changes nothing.
  relay->RemoveOnClickEvent(f);
  relay->RemoveOnClickEvent(Record("never added"));
  engine::PointerEventData data;
  // Calls the handler directly, without the event system, so the outcome depends on the
  // registrations alone.
  relay->OnPointerClick(data);
  EXPECT_EQ(events, (std::vector<std::string>{"f@button"}));

  int f1 = 0, g1 = 0;
  relay->AddOnDowning([&f1] { ++f1; });
  relay->AddOnDowning([&g1] { ++g1; });
  // The press is made outside a frame, so two frames give exactly two calls, all to the second
  // callback; AddOnDowning replaces where the other Add methods append.
  relay->OnPointerDown(data);
  RunFrames(2);
  EXPECT_EQ(f1, 0);
  EXPECT_EQ(g1, 2);
}

TEST_F(EventTriggerListenerTest, ScriptsUseEveryMember) {
  InstallCore();
  InstallWidgets();
  script::State lua;
  script::Bindings::RegisterAll(lua);
  // For each kind in the loop two recorders are added and the first is removed, so only the names
  // ending in 2 may appear. The click recorder is added twice and removed once. The final
  // OnPointerDown leaves the relay pressed for the frames that follow.
  lua.DoString(R"(
    calls = {}
    relay = EventTriggerListener.Get(GameObject.Find('button'))
    local function rec(name) return function(go, e) calls[#calls + 1] = name .. '@' .. go.name end end
    f = rec('click')
    relay:AddOnClickEvent(f); relay:AddOnClickEvent(f); relay:RemoveOnClickEvent(f)
    for _, kind in ipairs({'Down', 'Enter', 'Exit', 'Up', 'Drag', 'DragOut'}) do
      local g = rec(kind)
      relay['AddOn' .. kind .. 'Event'](relay, g)
      relay['AddOn' .. kind .. 'Event'](relay, rec(kind .. '2'))
      relay['RemoveOn' .. kind .. 'Event'](relay, g)
    end
    relay:AddOnSelectEvent(function(go, e) calls[#calls + 1] = 'select@' .. go.name end)
    relay:AddOnUpdateSelectEvent(function(go, e) calls[#calls + 1] = 'update@' .. go.name end)
    relay:RemoveOnSelectEvent(function() end)
    relay:RemoveOnUpdateSelectEvent(function() end)
    relay.onBeginDrag = rec('begin')
    held = 0
    relay:AddOnDowning(function() held = held + 1 end)
    local e = PointerEventData()
    relay:OnPointerClick(e); relay:OnPointerDown(e); relay:OnPointerEnter(e); relay:OnPointerExit(e)
    relay:OnBeginDrag(e); relay:OnDrag(e); relay:OnEndDrag(e); relay:OnPointerUp(e)
    relay:OnSelect(BaseEventData()); relay:OnUpdateSelected(BaseEventData())
    assert(relay.isOnDown == false)
    relay:OnPointerDown(e)
    assert(relay.isOnDown == true)
  )");
  // The script's first press was released before any frame ran, so only the second one counts:
  // three frames, three calls.
  RunFrames(3);
  EXPECT_SCRIPT_OK(lua, "assert(held == 3, held)");
  // Compares entry by entry and then the length, so a call from a removed recorder is caught
  // wherever it lands. OnEndDrag is what produces "DragOut2".
  EXPECT_SCRIPT_OK(lua,
                   "local want = {'click@button','Down2@button','Enter2@button','Exit2@button','begin@button',"
                   "'Drag2@button','DragOut2@button','Up2@button','select@button','update@button','Down2@button'}"
                   "for i, w in ipairs(want) do assert(calls[i] == w, i .. ': ' .. tostring(calls[i])) end "
                   "assert(#calls == #want)");
  // Assigning nil must be accepted as taking a callback away, and isOnDown can be written from a
  // script.
  EXPECT_SCRIPT_OK(lua, "relay.onClick = nil; relay.onDowning = nil; relay.isOnDown = false");
  EXPECT_SCRIPT_OK(lua, "assert(EventTriggerListener.Get(nil) == nil)");
}

}  // namespace
}  // namespace vantaro
