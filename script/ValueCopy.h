#pragma once
// Plain script values from one Lua state into another: nil, booleans, numbers (integers stay
// integers), strings and tables of these. Functions, userdata and threads belong to their state
// and cannot cross.
#include <stdexcept>

struct lua_State;

namespace script {

// A value that cannot be copied; what() names it ("a function", "a table nested too deeply").
class CopyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Pushes onto `to` a copy of the value at `index` of `from`; tables nest at most `maxDepth` deep
// (a table holding itself never ends). Throws CopyError, with both stacks as they were.
void CopyValue(lua_State* from, int index, lua_State* to, int maxDepth = 16);

}  // namespace script
