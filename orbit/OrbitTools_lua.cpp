#include "orbit/OrbitTools_lua.h"

namespace vantaro {

void RegisterOrbitToolsLua(script::State& state) {
  // Until the utility class of the date, device and placement helpers binds `Tools` and adds
  // these members itself, this module's helpers make up the script class on their own.
  script::Class<OrbitTools> tools(state, "Tools");
  AddOrbitToolsMembers(tools);
}

}  // namespace vantaro
