/*
 * Turns scripted gestures into engine::Input feed calls, branching on kind_: for a touch pointer
 * an id is a finger, for a mouse it is a button. Touch positions are kept per id, while a mouse
 * has the single mouse_, and pressed_ decides whether later moves, releases and cancels are fed.
 */
#include "ScriptedPointer.h"

#include "engine/input/Input.h"

namespace testsupport {

using engine::Input;
using engine::TouchAction;
using engine::Vector2;

void ScriptedPointer::Press(const Vector2& at, int id) {
  positions_[id] = at;
  pressed_[id] = true;
  if (kind_ == Kind::Touch) {
    Input::FeedTouch(id, TouchAction::Down, at);
  } else {
    mouse_ = at;
    Input::FeedMousePosition(at);
    Input::FeedMouseButton(id, true);
  }
}

void ScriptedPointer::MoveTo(const Vector2& to, int id) {
  positions_[id] = to;
  if (kind_ == Kind::Touch) {
    // A finger that is not down feeds nothing, though its position is still remembered.
    if (pressed(id)) Input::FeedTouch(id, TouchAction::Move, to);
  } else {
    mouse_ = to;
    Input::FeedMousePosition(to);
  }
}

void ScriptedPointer::Release(int id) {
  // An id never pressed, or already released, feeds no event.
  if (!pressed(id)) return;
  pressed_[id] = false;
  if (kind_ == Kind::Touch) Input::FeedTouch(id, TouchAction::Up, position(id));
  else Input::FeedMouseButton(id, false);
}

void ScriptedPointer::Cancel(int id) {
  if (kind_ == Kind::Mouse) {
    Release(id);
    return;
  }
  if (!pressed(id)) return;
  pressed_[id] = false;
  Input::FeedTouch(id, TouchAction::Cancel, position(id));
}

void ScriptedPointer::Scroll(const Vector2& delta) { Input::FeedScroll(delta); }

bool ScriptedPointer::pressed(int id) const {
  auto it = pressed_.find(id);
  return it != pressed_.end() && it->second;
}

Vector2 ScriptedPointer::position(int id) const {
  if (kind_ == Kind::Mouse) return mouse_;
  auto it = positions_.find(id);
  return it != positions_.end() ? it->second : Vector2();
}

}  // namespace testsupport
