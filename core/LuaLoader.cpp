/*
 * Forwards a module lookup to the Loader singleton and returns its answer untouched.
 */
#include "core/LuaLoader.h"

#include "core/Loader.h"

namespace vantaro {

std::optional<std::string> LuaLoader::luaLoader(std::string& fileName) {
  return Loader::Instance()->GetLua(fileName);
}

}  // namespace vantaro
