#pragma once
// The Lua 5.4 C API (Debian's liblua5.4, a C build: lua_error longjmps). Included only by the
// binding: script/*.cpp and, through script/Lua.h, the modules' *_lua.cpp files. Logic headers
// never include it.
#include <lua.hpp>
