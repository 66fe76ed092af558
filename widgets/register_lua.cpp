#include "widgets/register_lua.h"

#include "script/State.h"

namespace vantaro {

void RegisterEventTriggerListenerLua(script::State& state);
void RegisterTypeWriterTextLua(script::State& state);

void RegisterWidgetsLua(script::State& state) {
  RegisterEventTriggerListenerLua(state);
  RegisterTypeWriterTextLua(state);
}

}  // namespace vantaro
