/*
 * Forwards one public registration call to the binding code for Tools.
 */
#include "tools/register_lua.h"

#include "script/State.h"

namespace vantaro {

void RegisterToolsClassLua(script::State& state);

void RegisterToolsLua(script::State& state) { RegisterToolsClassLua(state); }

}  // namespace vantaro
