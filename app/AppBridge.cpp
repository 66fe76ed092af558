#include "app/AppBridge.h"

#include <stdexcept>
#include <string>

#include "core/GameLaunch.h"
#include "script/Core.h"
#include "script/LuaApi.h"
#include "script/State.h"
#include "script/ValueCopy.h"

namespace vantaro::app {
namespace {

lua_State* AppState() {
  GameLaunch* launch = GameLaunch::Instance();
  script::State* env = launch ? launch->environment() : nullptr;
  if (!env || !env->IsOpen()) throw std::runtime_error("the app has no script environment (App.Launch starts it)");
  return env->L();
}

// Runs the function on top of `app` (below it nargs arguments, above `base`) and copies its results
// to `L`; `app` is back at `base` either way.
int CallAndReturn(lua_State* app, int base, int nargs, lua_State* L) {
  lua_pushcfunction(app, &script::detail::MessageHandler);
  lua_insert(app, base + 1);
  if (lua_pcall(app, nargs, LUA_MULTRET, base + 1) != LUA_OK) {
    std::string error = lua_tostring(app, -1) ? lua_tostring(app, -1) : "an error without a message";
    lua_settop(app, base);
    throw std::runtime_error(error);
  }
  const int results = lua_gettop(app) - (base + 1);
  for (int i = 1; i <= results; ++i) {
    try {
      script::CopyValue(app, base + 1 + i, L);
    } catch (const script::CopyError& e) {
      lua_settop(app, base);
      throw std::runtime_error("result " + std::to_string(i) + " is " + e.what() + ", which cannot leave the app");
    }
  }
  lua_settop(app, base);
  return results;
}

// Pushes the value at the dotted `path` of the app's globals ("Demo.Open"); false (nothing pushed)
// when a part on the way is not a table.
bool Resolve(lua_State* app, const std::string& path) {
  lua_pushglobaltable(app);
  for (size_t at = 0; at <= path.size();) {
    size_t dot = path.find('.', at);
    if (dot == std::string::npos) dot = path.size();
    if (!lua_istable(app, -1)) {
      lua_pop(app, 1);
      return false;
    }
    lua_getfield(app, -1, path.substr(at, dot - at).c_str());
    lua_remove(app, -2);
    at = dot + 1;
  }
  return true;
}

int DoCall(lua_State* L) {
  const char* path = lua_tostring(L, 1);
  if (!path) throw std::runtime_error("App.Call wants the name of a function of the app, like 'Demo.Open'");
  lua_State* app = AppState();
  const int base = lua_gettop(app);
  if (!Resolve(app, path) || !lua_isfunction(app, -1)) {
    lua_settop(app, base);
    throw std::runtime_error(std::string("App.Call: ") + path + " is not a function of the app");
  }
  const int nargs = lua_gettop(L) - 1;
  for (int i = 2; i <= nargs + 1; ++i) {
    try {
      script::CopyValue(L, i, app);
    } catch (const script::CopyError& e) {
      lua_settop(app, base);
      throw std::runtime_error("App.Call: argument " + std::to_string(i - 1) + " is " + e.what() +
                               ", which cannot enter the app");
    }
  }
  try {
    return CallAndReturn(app, base, nargs, L);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("App.Call: ") + path + ": " + e.what());
  }
}

// The value at a dotted path of the app's globals; for a function nil and "function".
int DoGet(lua_State* L) {
  const char* path = lua_tostring(L, 1);
  if (!path) throw std::runtime_error("App.Get wants the name of a value of the app, like 'Demo.serverBase'");
  lua_State* app = AppState();
  const int base = lua_gettop(app);
  if (!Resolve(app, path)) throw std::runtime_error(std::string("App.Get: ") + path + " does not exist in the app");
  if (lua_isfunction(app, -1)) {
    lua_settop(app, base);
    lua_pushnil(L);
    lua_pushliteral(L, "function");
    return 2;
  }
  try {
    script::CopyValue(app, -1, L);
  } catch (const script::CopyError& e) {
    lua_settop(app, base);
    throw std::runtime_error(std::string("App.Get: ") + path + " is " + e.what() + ", which cannot leave the app");
  }
  lua_settop(app, base);
  return 1;
}

int DoEval(lua_State* L) {
  size_t n = 0;
  const char* code = lua_tolstring(L, 1, &n);
  if (!code) throw std::runtime_error("App.Eval wants a chunk of Lua text");
  lua_State* app = AppState();
  const int base = lua_gettop(app);
  if (luaL_loadbuffer(app, code, n, "=App.Eval") != LUA_OK) {
    std::string error = std::string("App.Eval: ") + lua_tostring(app, -1);
    lua_settop(app, base);
    throw std::runtime_error(error);
  }
  try {
    return CallAndReturn(app, base, 0, L);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("App.Eval: ") + e.what());
  }
}

// Lua errors jump over C++ frames: the message is pushed and every C++ object is gone before
// lua_error runs. The message is the app's own, without a position of the exec script.
template <int (*Body)(lua_State*)>
int Raw(lua_State* L) {
  int results = -1;
  {
    std::string error;
    try {
      results = Body(L);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (results < 0) lua_pushlstring(L, error.data(), error.size());
  }
  return results < 0 ? lua_error(L) : results;
}

}  // namespace

void AddAppBridge(lua_State* L, int table) {
  table = lua_absindex(L, table);
  for (auto [name, function] : {std::pair{"Call", &Raw<DoCall>}, {"Eval", &Raw<DoEval>}, {"Get", &Raw<DoGet>}}) {
    lua_pushstring(L, name);
    lua_pushcfunction(L, function);
    lua_rawset(L, table);
  }
}

}  // namespace vantaro::app
