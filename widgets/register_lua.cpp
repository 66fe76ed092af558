#include "widgets/register_lua.h"

#include "script/Bindings.h"
#include "script/State.h"
#include "tools/register_lua.h"

namespace vantaro {

// Declared here rather than in a header, so a definition whose namespace or parameters differ
// still compiles and fails only at link time.
void RegisterEventTriggerListenerLua(script::State& state);
void RegisterTypeWriterTextLua(script::State& state);
void RegisterHorScrollControllerLua(script::State& state);
void RegisterCircleLayoutGroupLua(script::State& state);
void RegisterFlipAnimationLua(script::State& state);
void RegisterUISafeFitLua(script::State& state);
void RegisterVcCodeControllerLua(script::State& state);
void RegisterUITouchLua(script::State& state);

void RegisterWidgetsLua(script::State& state) {
  RegisterEventTriggerListenerLua(state);
  RegisterTypeWriterTextLua(state);
  RegisterHorScrollControllerLua(state);
  RegisterCircleLayoutGroupLua(state);
  RegisterFlipAnimationLua(state);
  RegisterUISafeFitLua(state);
  RegisterVcCodeControllerLua(state);
  RegisterUITouchLua(state);
}

void InstallWidgets() {
  InstallTools();
  RegisterWidgetComponents();
  script::Bindings::Add("widgets", &RegisterWidgetsLua);
}

}  // namespace vantaro
