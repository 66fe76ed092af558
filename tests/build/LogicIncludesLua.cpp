// Built only by the test script.Build.LogicCannotIncludeLua, which expects it not to compile: a
// logic library (here core) does not see Lua's headers, so the binding cannot creep into logic.
#include "script/Lua.h"

int LogicIncludesLua() { return LUA_VERSION_NUM; }
