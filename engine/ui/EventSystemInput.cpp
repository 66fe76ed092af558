/*
 * Turns the current input state into this frame's pointer samples, one for each touch or a single
 * one for the mouse, and records in touchSeen_ that a finger has been used.
 */
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {

// The touches when there are any (each by its finger id), otherwise the mouse's primary button.
std::vector<PointerSample> EventSystem::ReadInput() {
  std::vector<PointerSample> out;
  const int touches = Input::touchCount();
  if (touches > 0) touchSeen_ = true;
  if (touches > 0) {
    out.reserve(static_cast<size_t>(touches));
    for (int i = 0; i < touches; ++i) {
      const Touch touch = Input::GetTouch(i);
      PointerSample s;
      s.id = touch.fingerId;
      s.position = touch.position;
      s.pressed = touch.phase == TouchPhase::Began;
      s.released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
      s.held = !s.released;
      s.removed = s.released;
      out.push_back(s);
    }
    return out;
  }
  // Without this, the mouse driven by an earlier touch would show up as an extra pointer with id
  // -1.
  if (touchSeen_ && Input::simulateMouseWithTouches()) return out;
  PointerSample mouse;
  const Vector3 position = Input::mousePosition();
  mouse.position = Vector2(position.x, position.y);
  mouse.pressed = Input::GetMouseButtonDown(0);
  mouse.released = Input::GetMouseButtonUp(0);
  // The press is or-ed in so that held is true in the frame the button goes down.
  mouse.held = Input::GetMouseButton(0) || mouse.pressed;
  out.push_back(mouse);
  return out;
}

}  // namespace engine
