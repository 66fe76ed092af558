#include "orbit/OrbitTools_lua.h"

#include "tools/Tools.h"

namespace vantaro {

// Scripts see one class `Tools`; the orbit helpers join its binding (either registration may run
// first, as both open the same class).
void RegisterOrbitToolsLua(script::State& state) { AddOrbitToolsMembers(script::Class<Tools>(state, "Tools")); }

}  // namespace vantaro
