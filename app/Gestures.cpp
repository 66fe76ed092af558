/*
 * Plays mouse and text input into the engine for a script. Click and Drag run a frame after every
 * event they feed, so the app sees move, press and release one after another; this needs exec's
 * manual clock, as ExecSession::Frame throws without it. Type hands its text straight to the field
 * and runs no frame.
 */
#include "app/Gestures.h"

#include <stdexcept>

#include "app/ExecSession.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace vantaro::app {

void Click(float x, float y) {
  engine::Input::FeedMousePosition(engine::Vector2(x, y));
  ExecSession::Frame();
  engine::Input::FeedMouseButton(0, true);
  ExecSession::Frame();
  engine::Input::FeedMouseButton(0, false);
  ExecSession::Frame();
}

void Drag(float x1, float y1, float x2, float y2, std::optional<int64_t> steps) {
  const int64_t n = steps.value_or(10);
  if (n < 1 || n > 100000) throw std::invalid_argument("App.Drag: steps must be 1 to 100000");
  engine::Input::FeedMousePosition(engine::Vector2(x1, y1));
  ExecSession::Frame();
  engine::Input::FeedMouseButton(0, true);
  ExecSession::Frame();
  for (int64_t i = 1; i <= n; ++i) {
    // Reaches 1 on the last step: from x 0 to 100 in 10 steps the pointer visits 10, 20 and so on
    // to 100.
    const float t = float(i) / float(n);
    engine::Input::FeedMousePosition(engine::Vector2(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t));
    ExecSession::Frame();
  }
  engine::Input::FeedMouseButton(0, false);
  ExecSession::Frame();
}

void Type(const std::string& text) {
  engine::EventSystem* events = engine::EventSystem::current();
  engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
  engine::InputField* field = selected ? selected->GetComponent<engine::InputField>() : nullptr;
  if (!field || !field->isFocused()) throw std::runtime_error("App.Type: no input field is selected");
  field->AppendText(text);
}

}  // namespace vantaro::app
