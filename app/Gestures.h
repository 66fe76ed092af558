#pragma once
// exec's user at the app: the mouse and the keyboard of App.Click, App.Drag and App.Type, in
// screen pixels from the bottom left, one frame per event.
#include <cstdint>
#include <optional>
#include <string>

namespace vantaro::app {

void Click(float x, float y);
// A press at (x1, y1), `steps` moves (10 by default) to (x2, y2) and the release there.
void Drag(float x1, float y1, float x2, float y2, std::optional<int64_t> steps);
// Types into the input field that is selected and focused.
void Type(const std::string& text);

}  // namespace vantaro::app
