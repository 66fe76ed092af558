#pragma once
// LuaLoader: the module loader the script environment consults for every `require`.
#include <optional>
#include <string>

namespace vantaro {

class LuaLoader {
 public:
  // The source of module `fileName` (UTF-8), asked of Loader::GetLua; none when the script table
  // has no such script, which makes the require fail. The name is passed in and out unchanged.
  static std::optional<std::string> luaLoader(std::string& fileName);
};

}  // namespace vantaro
