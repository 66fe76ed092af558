/*
 * Converts Lua stack values into JSON values and back by recursion, using the Lua stack as working
 * space. Reading goes through ReadAt, which hands tables to ReadTableAt; that builds an array or
 * passes the table to ReadObjectAt, and both read their children through ReadTop. The readers
 * leave the stack at the height they found it, also when they throw, while PushJson leaves one new
 * value on top.
 */
#include "script/JsonConvert.h"

#include <algorithm>
#include <string>
#include <vector>

#include "script/Convert.h"
#include "script/LuaApi.h"

namespace script {
namespace {

using engine::json::Value;

Value ReadAt(lua_State* L, int at, const JsonReading& how, int depth);
Value ReadObjectAt(lua_State* L, int at, const JsonReading& how, int depth);

// A table that holds itself ends here: read through ReadJson with maxDepth 32, it passes at depths
// 1 to 32 and is refused at 33.
void CheckDepth(lua_State* L, const JsonReading& how, int depth) {
  if (depth > how.maxDepth) throw detail::ArgError{how.argument, "table", how.tooDeep};
  // The greediest reader, ReadObjectAt, holds three slots at once: key, value and a copy of the
  // key.
  if (!lua_checkstack(L, 4)) throw detail::ArgError{how.argument, "table", how.tooDeep};
}

// `at` must be an absolute index, because the pushed key would shift a relative one.
lua_Integer CountEntries(lua_State* L, int at) {
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, at) != 0) {
    ++count;
    lua_pop(L, 1);
  }
  return count;
}

// The value on top of the stack, popped in every case.
Value ReadTop(lua_State* L, const JsonReading& how, int depth) {
  Value value;
  try {
    value = ReadAt(L, lua_gettop(L), how, depth);
  } catch (...) {
    lua_pop(L, 1);
    throw;
  }
  lua_pop(L, 1);
  return value;
}

// A sequence 1..n becomes an array; any other table an object.
Value ReadTableAt(lua_State* L, int at, const JsonReading& how, int depth) {
  CheckDepth(L, how, depth);
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, at));
  // The length alone cannot tell a sequence from a mixed table: { 1, 2, x = 3 } has length 2 but
  // three entries, so it becomes an object.
  if (n > 0 && CountEntries(L, at) == n) {
    Value list = Value::EmptyArray();
    list.Reserve(static_cast<size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, at, i);
      list.Push(ReadTop(L, how, depth));
    }
    return list;
  }
  return ReadObjectAt(L, at, how, depth);
}

Value ReadAt(lua_State* L, int at, const JsonReading& how, int depth) {
  switch (lua_type(L, at)) {
    case LUA_TNIL: return Value();
    case LUA_TBOOLEAN: return Value(lua_toboolean(L, at) != 0);
    case LUA_TNUMBER:
      // Tests the number's subtype, not its value: 3 is stored as an integer, 3.0 as a double.
      if (lua_isinteger(L, at)) return Value(static_cast<int64_t>(lua_tointeger(L, at)));
      return Value(static_cast<double>(lua_tonumber(L, at)));
    case LUA_TSTRING: {
      size_t size = 0;
      const char* text = lua_tolstring(L, at, &size);
      return Value(std::string(text, size));
    }
    // Depth grows only here, so it counts nested tables and not values.
    case LUA_TTABLE: return ReadTableAt(L, at, how, depth + 1);
    default: return Value(detail::DisplayText(L, at));
  }
}

Value ReadObjectAt(lua_State* L, int at, const JsonReading& how, int depth) {
  CheckDepth(L, how, depth);
  std::vector<engine::json::Member> members;
  lua_pushnil(L);
  while (lua_next(L, at) != 0) {
    std::string key;
    const int keyType = lua_type(L, -2);
    if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER) {
      // Drops key and value, so the stack is level before the refusal leaves.
      lua_pop(L, 2);
      throw detail::ArgError{how.argument, "table", how.badKey};
    }
    lua_pushvalue(L, -2);  // tostring on a copy keeps lua_next's key untouched
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    key.assign(text, size);
    lua_pop(L, 1);
    Value value;
    try {
      value = ReadTop(L, how, depth);
    } catch (...) {
      // ReadTop has already popped the value.
      lua_pop(L, 1);  // the key
      throw;
    }
    members.push_back({std::move(key), std::move(value)});
  }
  // lua_next gives no fixed order. Keys compare as text, so "10" comes before "2".
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  Value object = Value::EmptyObject();
  object.MutableMembers() = std::move(members);
  return object;
}

}  // namespace

void PushJson(lua_State* L, const Value& value) {
  if (!lua_checkstack(L, 3)) throw std::runtime_error("JSON nests too deeply for the script stack");
  switch (value.type()) {
    case engine::json::Type::Null: lua_pushnil(L); break;
    case engine::json::Type::Bool: lua_pushboolean(L, value.AsBool() ? 1 : 0); break;
    case engine::json::Type::Number:
      // Integral numbers written without a fraction or exponent stay integers.
      if (value.isInteger() && value.Dump().find_first_of(".eE") == std::string::npos) {
        // AsInt64 runs before the push, so when it throws nothing is on the stack yet and the
        // float below is the only value pushed.
        try {
          lua_pushinteger(L, value.AsInt64());
          break;
        } catch (const engine::json::JsonError&) {
          // Beyond 64 bits: a float.
        }
      }
      lua_pushnumber(L, value.AsDouble());
      break;
    case engine::json::Type::String: lua_pushlstring(L, value.AsString().data(), value.AsString().size()); break;
    case engine::json::Type::Array: {
      lua_createtable(L, static_cast<int>(value.size()), 0);
      lua_Integer i = 0;
      for (const auto& item : value.items()) {
        PushJson(L, item);
        // The index advances for null items too: [1, null, 3] leaves position 2 empty and keeps 3
        // at position 3.
        lua_rawseti(L, -2, ++i);
      }
      break;
    }
    case engine::json::Type::Object:
      lua_createtable(L, 0, static_cast<int>(value.size()));
      for (const auto& member : value.members()) {
        PushJson(L, member.value);
        lua_setfield(L, -2, member.key.c_str());
      }
      break;
  }
}

Value ReadJson(lua_State* L, int index, const JsonReading& how) {
  return ReadAt(L, lua_absindex(L, index), how, 0);
}

// The value must already be a table, as lua_next accepts nothing else. { 10, 20 } gives keys "1"
// and "2", but sequences nested inside still become arrays. The outer table counts as depth 0, so
// one more level fits than in ReadJson.
Value ReadJsonObject(lua_State* L, int index, const JsonReading& how) {
  return ReadObjectAt(L, lua_absindex(L, index), how, 0);
}

}  // namespace script
