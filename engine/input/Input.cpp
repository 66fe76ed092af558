/*
 * Queues device events and turns them into one steady input state per frame. The Feed functions
 * only append to the pending queue; Latch() clears the last frame's edges, ages the touches and
 * hands events in order to Apply() until one has to wait. That event and all behind it stay queued
 * for the next frame, which keeps the order across mouse and touch. Everything lives in one static
 * State, and the first push made while an engine exists installs the frame hook that calls
 * Latch().
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"

namespace engine {
namespace {

struct Event {
  enum class Kind { MouseMove, MouseButton, Scroll, Touch } kind;
  Vector2 position;  // or the scroll delta
  int id = 0;        // button or finger
  bool down = false;
  TouchAction action = TouchAction::Down;
};

struct State {
  std::deque<Event> pending;
  bool hooked = false;
  bool multiTouch = true;
  bool simulateMouse = true;

  Vector2 mouse;
  Vector2 mouseDelta;
  Vector2 scroll;
  bool held[Input::kMouseButtons] = {};
  bool down[Input::kMouseButtons] = {};
  bool up[Input::kMouseButtons] = {};

  std::vector<Touch> touches;  // live ones and those that ended this frame, in order of starting
  // Negative while there is none. It is tracked even with mouse simulation off, because it also
  // decides which finger is reported when multi-touch is off.
  int primaryFinger = -1;      // the finger that drives the mouse
  // Far enough in the past that the first touch cannot count as a repeated tap.
  double lastTapTime = -1e9;
  Vector2 lastTapPosition;
  int lastTapCount = 0;
};

State& state() {
  static State s;
  return s;
}

void CheckButton(int button) {
  if (button < 0 || button >= Input::kMouseButtons) throw std::invalid_argument("Invalid mouse button index.");
}

// Dropping the engine's hooks (shutdown) drops the input state with them.
struct HookToken {
  ~HookToken() { state() = State(); }
};

void EnsureHook() {
  State& s = state();
  Engine* engine = Engine::Current();
  // Without an engine the events just stay queued, and the next push tries again to install the
  // hook.
  if (s.hooked || engine == nullptr) return;
  // Copies of the lambda share this token, so the state is reset only when the last copy is gone.
  auto token = std::make_shared<HookToken>();
  s.hooked = true;
  engine->AddFrameHook(FramePhase::Input, [token] { Input::Latch(); });
}

void Push(Event event) {
  state().pending.push_back(event);
  EnsureHook();
}

Touch* FindTouch(int fingerId) {
  for (Touch& t : state().touches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool Live(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

// A button edge opposite to one already taken this frame waits for the next frame.
bool ButtonWaits(int button, bool pressing) {
  // A press and a release of one button fed together show as down in the first frame and up in the
  // second.
  const State& s = state();
  return pressing ? s.up[button] : s.down[button];
}

bool EdgeThisFrame() {
  const State& s = state();
  for (int b = 0; b < Input::kMouseButtons; ++b)
    if (s.down[b] || s.up[b]) return true;
  return false;
}

void SetButton(int button, bool pressing) {
  State& s = state();
  // Repeating the current state must not produce another edge.
  if (s.held[button] == pressing) return;
  s.held[button] = pressing;
  (pressing ? s.down : s.up)[button] = true;
}

// Applies one event; false when it has to wait for the next frame.
bool Apply(const Event& e) {
  State& s = state();
  switch (e.kind) {
    case Event::Kind::MouseMove:
      // An edge of any button holds the move back: of a move, a press and a second move fed
      // together, the second move waits a frame.
      if (EdgeThisFrame()) return false;  // the press or release is seen where it happened
      s.mouse = e.position;
      return true;
    case Event::Kind::Scroll:
      // Several wheel events in one frame add up until Latch() zeroes the sum.
      s.scroll += e.position;
      return true;
    case Event::Kind::MouseButton:
      // Only a real change of state can wait; a repeated press passes through and does nothing.
      if (s.held[e.id] != e.down && ButtonWaits(e.id, e.down)) return false;
      SetButton(e.id, e.down);
      return true;
    case Event::Kind::Touch:
      break;
  }
  Touch* touch = FindTouch(e.id);
  const bool primary = s.simulateMouse && s.primaryFinger == e.id;
  switch (e.action) {
    case TouchAction::Down: {
      if (touch != nullptr) {
        if (Live(*touch)) return true;  // already down
        return false;                   // ended this frame: starts again in the next
      }
      const bool becomesPrimary = s.primaryFinger < 0;
      // The later moves and the lift of a finger ignored here find no touch and are dropped as
      // well.
      if (!becomesPrimary && !s.multiTouch) return true;
      // The whole touch waits, so that it never begins without its simulated button press.
      if (becomesPrimary && s.simulateMouse && ButtonWaits(0, true)) return false;
      Touch t;
      t.fingerId = e.id;
      t.position = t.rawPosition = e.position;
      const double now = Time::unscaledTime();
      // Measured from the last lift to this press: a touch 0.3 s later and 20 pixels away raises
      // the count, while one 0.6 s later starts again at 1.
      const bool again = now - s.lastTapTime <= Input::kMultiTapTime &&
                         (e.position - s.lastTapPosition).magnitude() <= Input::kMultiTapDistance;
      t.tapCount = again ? s.lastTapCount + 1 : 1;
      s.touches.push_back(t);
      if (becomesPrimary) {
        s.primaryFinger = e.id;
        if (s.simulateMouse) {
          s.mouse = e.position;
          SetButton(0, true);
        }
      }
      return true;
    }
    case TouchAction::Move:
      if (touch == nullptr || !Live(*touch)) return true;
      if (touch->phase == TouchPhase::Began) return false;  // begun where it went down
      // Moves within a frame add up, so this has to run before the position is overwritten: going
      // from x 10 to 14 and then 20 gives 4 + 6 = 10.
      touch->deltaPosition += e.position - touch->position;
      touch->position = e.position;
      if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
      touch->deltaTime = static_cast<float>(Time::unscaledDeltaTime());
      if (primary) s.mouse = e.position;
      return true;
    case TouchAction::Up:
    case TouchAction::Cancel:
      if (touch == nullptr || !Live(*touch)) return true;
      if (touch->phase == TouchPhase::Began) return false;  // seen as begun for one frame first
      // Fed mouse events share button 0, so a press made by them in this frame also delays the
      // lift.
      if (primary && ButtonWaits(0, false)) return false;
      touch->deltaPosition += e.position - touch->position;
      touch->position = e.position;
      touch->phase = e.action == TouchAction::Up ? TouchPhase::Ended : TouchPhase::Canceled;
      // A cancelled touch is no tap and leaves the multi-tap record alone.
      if (e.action == TouchAction::Up) {
        s.lastTapTime = Time::unscaledTime();
        s.lastTapPosition = e.position;
        s.lastTapCount = touch->tapCount;
      }
      // Fingers still down are not promoted; the next one to go down becomes primary.
      if (s.primaryFinger == e.id) {
        s.primaryFinger = -1;
        if (s.simulateMouse) {
          s.mouse = e.position;
          SetButton(0, false);
        }
      }
      return true;
  }
  return true;
}

}  // namespace

void Input::Latch() {
  State& s = state();
  // Edges last one frame, so they are cleared before new events apply; held buttons carry over.
  std::fill(std::begin(s.down), std::end(s.down), false);
  std::fill(std::begin(s.up), std::end(s.up), false);
  s.scroll = Vector2();
  // Ended touches have now been visible for a frame. Removing them also lets a waiting press of
  // the same finger id start.
  std::erase_if(s.touches, [](const Touch& t) { return !Live(t); });
  for (Touch& t : s.touches) {
    // Leaving Began is what lets the moves and lifts held back last frame apply in this one.
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vector2();
  }
  // The delta is the net movement of the events applied below: from x 100 to 130 it is 30, which
  // makes "Mouse X" 3.
  const Vector2 before = s.mouse;
  while (!s.pending.empty() && Apply(s.pending.front())) s.pending.pop_front();
  s.mouseDelta = s.mouse - before;
}

void Input::Reset() {
  // The frame hook, if any, stays: it latches the state of the next events.
  State& s = state();
  // If the flag were lost while the hook remains, the next push would add a second hook, and its
  // Latch() would wipe the edges set by the first.
  const bool hooked = s.hooked;
  s = State();
  s.hooked = hooked;
}

Vector3 Input::mousePosition() { return Vector3(state().mouse.x, state().mouse.y, 0.0f); }
Vector2 Input::mouseScrollDelta() { return state().scroll; }

bool Input::GetMouseButton(int button) {
  CheckButton(button);
  return state().held[button];
}
bool Input::GetMouseButtonDown(int button) {
  CheckButton(button);
  return state().down[button];
}
bool Input::GetMouseButtonUp(int button) {
  CheckButton(button);
  return state().up[button];
}

int Input::touchCount() { return static_cast<int>(state().touches.size()); }

Touch Input::GetTouch(int index) {
  const auto& touches = state().touches;
  if (index < 0 || static_cast<size_t>(index) >= touches.size()) throw std::out_of_range("Index out of bounds.");
  return touches[static_cast<size_t>(index)];
}

std::vector<Touch> Input::touches() { return state().touches; }

bool Input::multiTouchEnabled() { return state().multiTouch; }
void Input::SetMultiTouchEnabled(bool on) { state().multiTouch = on; }
bool Input::simulateMouseWithTouches() { return state().simulateMouse; }
void Input::SetSimulateMouseWithTouches(bool on) { state().simulateMouse = on; }

float Input::GetAxis(std::string_view axisName) {
  const State& s = state();
  if (axisName == "Mouse X") return s.mouseDelta.x * kMouseAxisSensitivity;
  if (axisName == "Mouse Y") return s.mouseDelta.y * kMouseAxisSensitivity;
  if (axisName == "Mouse ScrollWheel") return s.scroll.y * kMouseAxisSensitivity;
  if (axisName == "Horizontal" || axisName == "Vertical") return 0.0f;
  throw std::invalid_argument("Input Axis " + std::string(axisName) + " is not setup.");
}

void Input::FeedMousePosition(const Vector2& position) { Push({Event::Kind::MouseMove, position}); }

void Input::FeedMouseButton(int button, bool down) {
  // Checked while feeding, so a bad number throws to the feeder and Apply() can index the button
  // arrays without a test.
  CheckButton(button);
  Event e{Event::Kind::MouseButton, Vector2()};
  e.id = button;
  e.down = down;
  Push(e);
}

void Input::FeedScroll(const Vector2& delta) { Push({Event::Kind::Scroll, delta}); }

void Input::FeedTouch(int fingerId, TouchAction action, const Vector2& position) {
  Event e{Event::Kind::Touch, position};
  e.id = fingerId;
  e.action = action;
  Push(e);
}

}  // namespace engine
