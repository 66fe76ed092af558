#pragma once
// JSON values in scripts and back. A JSON array becomes a sequence 1..n, an object a table with
// text keys; from Lua, a non-empty sequence becomes an array and any other table an object (keys as
// texts, numbers written as text, in sorted order so that records are stable from run to run).
// Integers stay integers both ways; values JSON has no form for are stored as their display text.
#include "engine/json/Value.h"

struct lua_State;

namespace script {

// How script values are read: the argument they belong to (for "bad argument #n") and the texts
// of the two refusals. Refusals throw detail::ArgError.
struct JsonReading {
  int argument;
  int maxDepth = 32;
  const char* tooDeep = "tables nest too deeply (does a table hold itself?)";
  const char* badKey = "keys must be texts";
};

void PushJson(lua_State* L, const engine::json::Value& value);
// The value at `index` as JSON.
engine::json::Value ReadJson(lua_State* L, int index, const JsonReading& how);
// The table at `index` as a JSON object, whatever its keys.
engine::json::Value ReadJsonObject(lua_State* L, int index, const JsonReading& how);

}  // namespace script
