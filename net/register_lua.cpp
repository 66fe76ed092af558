#include "net/register_lua.h"

#include "script/State.h"

namespace vantaro {

void RegisterNetManagerLua(script::State& state);

void RegisterNetLua(script::State& state) { RegisterNetManagerLua(state); }

}  // namespace vantaro
