/*
 * Copies a plain value between two Lua stacks by recursion. CopyValue notes both stack tops and
 * calls CopyOne, which pushes one value and calls itself for the key and value of each table
 * entry. A failure unwinds as an exception through the open tables, and CopyValue then resets both
 * stacks.
 */
#include "script/ValueCopy.h"

#include <string>

#include "script/LuaApi.h"

namespace script {
namespace {

// The copy of the value at the absolute `index`, pushed onto `to`; on failure what was pushed
// stays for the caller to drop.
void CopyOne(lua_State* from, int index, lua_State* to, int depth, int maxDepth) {
  switch (lua_type(from, index)) {
    case LUA_TNIL: lua_pushnil(to); return;
    case LUA_TBOOLEAN: lua_pushboolean(to, lua_toboolean(from, index)); return;
    case LUA_TNUMBER:
      // Integers take their own path because a double cannot hold every 64-bit integer exactly.
      if (lua_isinteger(from, index)) lua_pushinteger(to, lua_tointeger(from, index));
      else lua_pushnumber(to, lua_tonumber(from, index));
      return;
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(from, index, &n);
      lua_pushlstring(to, s, n);
      return;
    }
    case LUA_TTABLE: {
      // The outermost table has depth 0, so maxDepth 16 admits 16 levels and the 17th throws.
      if (depth >= maxDepth) throw CopyError("a table nested too deeply");
      if (!lua_checkstack(from, 3) || !lua_checkstack(to, 3)) throw CopyError("a table nested too deeply");
      lua_newtable(to);
      const int table = lua_gettop(to);
      lua_pushnil(from);
      while (lua_next(from, index) != 0) {
        const int top = lua_gettop(from);
        try {
          CopyOne(from, top - 1, to, depth + 1, maxDepth);
          CopyOne(from, top, to, depth + 1, maxDepth);
        } catch (...) {
          lua_settop(from, top - 2);
          throw;
        }
        lua_rawset(to, table);
        // Drops the value but keeps the key, from which lua_next finds the next entry.
        lua_pop(from, 1);
      }
      return;
    }
    default: throw CopyError(std::string("a ") + lua_typename(from, lua_type(from, index)));
  }
}

}  // namespace

void CopyValue(lua_State* from, int index, lua_State* to, int maxDepth) {
  index = lua_absindex(from, index);
  const int fromTop = lua_gettop(from);
  const int toTop = lua_gettop(to);
  try {
    CopyOne(from, index, to, 0, maxDepth);
  } catch (...) {
    lua_settop(from, fromTop);
    lua_settop(to, toTop);
    throw;
  }
}

}  // namespace script
