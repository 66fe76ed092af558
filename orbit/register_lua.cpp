#include "orbit/register_lua.h"

#include "script/State.h"

namespace vantaro {

void RegisterOrbitToolsLua(script::State& state);
void RegisterSatelliteAssemblyLua(script::State& state);

void RegisterOrbitLua(script::State& state) {
  RegisterOrbitToolsLua(state);
  RegisterSatelliteAssemblyLua(state);
}

}  // namespace vantaro
