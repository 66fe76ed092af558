// The script binding's conversions under hostile scripts. The input bytes drive a small
// interpreter (in Lua, below) that calls the members of a fixed set of bound classes (static
// functions, methods, fields and properties read and written, constructors, operators) with
// arguments of fuzzed types and values: nil, flags, integers at their limits, NaN and infinities,
// texts, tables, functions, other classes and earlier results (engine objects included, destroyed
// or not). Every call runs protected: a wrong argument must become a Lua error, never a crash,
// undefined behaviour or a leak. One Lua state serves every input, as in the app.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "FuzzHost.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/register_lua.h"
#include "script/Bindings.h"
#include "script/Core.h"
#include "script/Lua.h"
#include "script/State.h"

namespace {

// Classes whose every member is fair game: pure values and scene objects. Classes that reach the
// network, the terminal or the process (Application, Debug, web requests) are left out.
const std::set<std::string_view> kClasses = {
    "Vector2", "Vector2Int", "Vector3", "Vector4", "Quaternion", "Color", "Rect", "TimeSpan", "DateTime",
    "Mathf", "Object", "GameObject", "Component", "Behaviour", "MonoBehaviour", "Transform", "Time",
    "PlayerPrefs", "Texture2D", "Sprite", "Material", "TextAsset",
};

// Pushes the names of the registry table `ref` as a Lua list.
void PushNames(lua_State* L, int ref) {
  lua_newtable(L);
  if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_Integer n = 0;
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TSTRING) {
      lua_pushvalue(L, -1);
      lua_rawseti(L, -4, ++n);
    }
  }
  lua_pop(L, 1);
}

// Sets the global `catalog`: { {name=, statics=, sget=, sset=, methods=, getters=, setters=}, ... }.
void PublishCatalog(lua_State* L) {
  lua_newtable(L);
  lua_Integer n = 0;
  for (const script::detail::ClassInfo& cls : script::detail::Data(L).classes) {
    if (cls.name == nullptr || !kClasses.count(cls.name)) continue;
    lua_newtable(L);
    lua_pushstring(L, cls.name);
    lua_setfield(L, -2, "name");
    const std::pair<const char*, int> tables[] = {
        {"statics", cls.statics}, {"sget", cls.staticGetters}, {"sset", cls.staticSetters},
        {"methods", cls.methods}, {"getters", cls.getters},    {"setters", cls.setters},
    };
    for (const auto& [field, ref] : tables) {
      PushNames(L, ref);
      lua_setfield(L, -2, field);
    }
    lua_rawseti(L, -2, ++n);
  }
  lua_setglobal(L, "catalog");
}

constexpr std::string_view kInterpreter = R"lua(
local input = ...
local pos, n = 1, #input
local function b()
  if pos > n then return 0 end
  local v = input:byte(pos)
  pos = pos + 1
  return v
end
local function pick(list) if #list == 0 then return nil end return list[b() % #list + 1] end
local slots = {}
local function num()
  local k = b() % 9
  if k == 0 then return 0 elseif k == 1 then return b() - 128 elseif k == 2 then return 0 / 0
  elseif k == 3 then return math.huge elseif k == 4 then return -math.huge
  elseif k == 5 then return math.maxinteger elseif k == 6 then return math.mininteger
  elseif k == 7 then return (b() - 128) / 7
  end
  if pos + 7 > n then return 2 ^ 31 end
  local v = string.unpack('<d', input, pos)
  pos = pos + 8
  return v
end
local value
function value(depth)
  local k = b() % 10
  if k == 0 then return nil
  elseif k == 1 then return b() % 2 == 0
  elseif k <= 3 then return num()
  elseif k == 4 then
    local len = b() % 16
    local s = input:sub(pos, pos + len - 1)
    pos = pos + len
    return s
  elseif k == 5 then
    local t = {}
    if depth < 2 then for i = 1, b() % 4 do t[i] = value(depth + 1) end end
    return t
  elseif k == 6 then return function() return value(3) end
  elseif k == 7 then local c = pick(catalog) return c and _G[c.name]
  end
  return slots[b() % 8 + 1]
end
local ops = {
  function(x, y) return x + y end, function(x, y) return x - y end, function(x, y) return x * y end,
  function(x, y) return x / y end, function(x, y) return x == y end, function(x, y) return x < y end,
  function(x, y) return x <= y end, function(x, y) return x .. y end, function(x) return -x end,
  function(x) return tostring(x) end, function(x) return #x end, function(x, y) return x[y] end,
}
for _ = 1, 64 do
  if pos > n then break end
  local c = pick(catalog)
  local cls = _G[c.name]
  local kind = b() % 8
  local args, count = {}, b() % 5
  for i = 1, count do args[i] = value(0) end
  local self = slots[b() % 8 + 1]
  local ok, r = pcall(function()
    if kind == 0 then local m = pick(c.statics) if m then return cls[m](table.unpack(args, 1, count)) end
    elseif kind == 1 then local m = pick(c.methods) if m and self ~= nil then return self[m](self, table.unpack(args, 1, count)) end
    elseif kind == 2 then local m = pick(c.getters) if m and self ~= nil then return self[m] end
    elseif kind == 3 then local m = pick(c.setters) if m and self ~= nil then self[m] = args[1] end
    elseif kind == 4 then return cls(table.unpack(args, 1, count))
    elseif kind == 5 then local m = pick(c.sget) if m then return cls[m] end
    elseif kind == 6 then local m = pick(c.sset) if m then cls[m] = args[1] end
    else return ops[b() % #ops + 1](self, args[1]) end
  end)
  if ok and r ~= nil then slots[b() % 8 + 1] = r end
  if b() % 16 == 0 then collectgarbage() end
end
)lua";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static script::State* state = [] {
    (void)fuzzhost::Host::Get();
    auto* s = new script::State();
    engine::InstallEngine();
    engine::RegisterEngineLua(*s);
    PublishCatalog(s->L());
    return s;
  }();
  lua_State* L = state->L();
  const int top = lua_gettop(L);
  if (luaL_loadbuffer(L, kInterpreter.data(), kInterpreter.size(), "=interpreter") != LUA_OK) std::abort();
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
    // Only the interpreter's own faults get here (each call is protected): an error raised by a
    // callback outside a call, or memory running out.
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  lua_gc(L, LUA_GCCOLLECT);
  // What the input made goes, so inputs stay independent.
  for (engine::GameObject* go : engine::SceneManager::GetActiveScene().GetRootGameObjects())
    engine::Object::DestroyImmediate(go);
  fuzzhost::Host::Get().RunFrames(1);
  return 0;
}
