/*
 * Hooks the two managers' script registrations into script::Bindings under one function,
 * RegisterNetLua; InstallNet runs InstallCore before adding it.
 */
#include "net/register_lua.h"

#include "core/register_lua.h"
#include "script/Bindings.h"
#include "script/State.h"

namespace vantaro {

void RegisterNetManagerLua(script::State& state);
void RegisterTcpNetManagerLua(script::State& state);

void RegisterNetLua(script::State& state) {
  RegisterNetManagerLua(state);
  RegisterTcpNetManagerLua(state);
}

void InstallNet() {
  InstallCore();
  script::Bindings::Add("net", &RegisterNetLua);
}

}  // namespace vantaro
