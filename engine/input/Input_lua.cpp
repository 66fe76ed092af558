// Input as scripts see it: Input (mouse, touches, axes), Touch and TouchPhase.
#include <string_view>

#include "engine/input/Input.h"
#include "script/Lua.h"

namespace script::detail {

namespace {

using engine::Input;
using engine::Touch;
using engine::TouchPhase;

// Scripts get the reading side of Input and its two settings. The feeding functions, Latch and
// Reset are left unbound, so a script cannot inject events or disturb the latched state through
// this table.
void BindInput(State& s) {
  Enum<TouchPhase>(s, "TouchPhase",
                   {{"Began", TouchPhase::Began},
                    {"Moved", TouchPhase::Moved},
                    {"Stationary", TouchPhase::Stationary},
                    {"Ended", TouchPhase::Ended},
                    {"Canceled", TouchPhase::Canceled}});

  // GetTouch and touches return copies, so writing to a field of a Touch does not change what
  // Input reports.
  Class<Touch>(s, "Touch")
      .Field("fingerId", &Touch::fingerId)
      .Field("position", &Touch::position)
      .Field("rawPosition", &Touch::rawPosition)
      .Field("deltaPosition", &Touch::deltaPosition)
      .Field("deltaTime", &Touch::deltaTime)
      .Field("tapCount", &Touch::tapCount)
      .Field("phase", &Touch::phase);

  // Every member is static, so no constructor is bound. A property given one function has no
  // setter; the two given a pair can be assigned. touches builds a new vector at each read, so a
  // loop should read it once. GetTouch is bound directly and counts from 0, unlike Lua's own
  // sequences.
  Class<Input>(s, "Input")
      .StaticProperty("mousePosition", &Input::mousePosition)
      .StaticProperty("mouseScrollDelta", &Input::mouseScrollDelta)
      .StaticProperty("touchCount", &Input::touchCount)
      .StaticProperty("touches", &Input::touches)
      .StaticProperty("touchSupported", &Input::touchSupported)
      .StaticProperty("mousePresent", &Input::mousePresent)
      .StaticProperty("multiTouchEnabled", &Input::multiTouchEnabled, &Input::SetMultiTouchEnabled)
      .StaticProperty("simulateMouseWithTouches", &Input::simulateMouseWithTouches, &Input::SetSimulateMouseWithTouches)
      .StaticMethod("GetMouseButton", &Input::GetMouseButton)
      .StaticMethod("GetMouseButtonDown", &Input::GetMouseButtonDown)
      .StaticMethod("GetMouseButtonUp", &Input::GetMouseButtonUp)
      .StaticMethod("GetTouch", &Input::GetTouch)
      .StaticMethod("GetAxis", [](std::string_view name) { return Input::GetAxis(name); })
      .StaticMethod("GetAxisRaw", [](std::string_view name) { return Input::GetAxisRaw(name); });
}

}  // namespace

// Gives the binding code outside this unit a name to call, since BindInput has internal linkage.
void RegisterInput(State& state) { BindInput(state); }

}  // namespace script::detail
