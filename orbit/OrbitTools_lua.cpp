#include "orbit/OrbitTools_lua.h"

// Scripts see one class `Tools`. Where the utility class of the date, device and placement helpers
// is part of the build, these members join its binding (either registration may run first, as both
// open the same class); until then they make up the script class on their own.
#if __has_include("tools/Tools.h")
#include "tools/Tools.h"
#define VANTARO_ORBIT_JOINS_TOOLS 1
#else
#define VANTARO_ORBIT_JOINS_TOOLS 0
#endif

namespace vantaro {

void RegisterOrbitToolsLua(script::State& state) {
#if VANTARO_ORBIT_JOINS_TOOLS
  AddOrbitToolsMembers(script::Class<Tools>(state, "Tools"));
#else
  AddOrbitToolsMembers(script::Class<OrbitTools>(state, "Tools"));
#endif
}

}  // namespace vantaro
