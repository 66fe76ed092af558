/*
 * Installs the tools module's script bindings on top of the core; the class registration sits
 * behind a forward-declared function.
 */
#include "tools/register_lua.h"

#include "core/register_lua.h"
#include "script/Bindings.h"
#include "script/State.h"

namespace vantaro {

void RegisterToolsClassLua(script::State& state);

void RegisterToolsLua(script::State& state) { RegisterToolsClassLua(state); }

void InstallTools() {
  InstallCore();
  script::Bindings::Add("tools", &RegisterToolsLua);
}

}  // namespace vantaro
