#pragma once
// The binding framework for the modules' *_lua.cpp files (and tests): conversions (Convert.h),
// the registrar (Registrar.h), and helpers to move values between C++ and a State.
// Includes the Lua C API; logic headers include script/State.h and script/Callback.h instead.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "script/Bindings.h"
#include "script/Callback.h"
#include "script/Convert.h"
#include "script/Core.h"
#include "script/Registrar.h"
#include "script/State.h"

namespace script {

namespace detail {

// Runs `code` as a chunk and leaves its first `results` results on the stack above `base` (the
// returned stack height before the call). Throws ScriptError.
int RunChunk(StateCore& core, std::string_view code, std::string_view chunkName, int results);
// Calls the function named `name` (dotted names walk tables) with the `args` values on top of the
// stack, leaving `results` results. Throws ScriptError. Returns the stack height before the args.
int CallNamed(StateCore& core, std::string_view name, int args, int results);

template <class T>
T TakeResult(lua_State* L, int base, const char* what) {
  try {
    T value = Convert<Bare<T>>::From(L, -1);
    lua_settop(L, base);
    return value;
  } catch (const ArgError& error) {
    const char* actual = TypeNameAt(L, -1);
    std::string message = std::string(what) + ": " + error.expected + " expected, got " + actual;
    lua_settop(L, base);
    throw ScriptError(message);
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
}

}  // namespace detail

// Runs `code` and returns its first result as a T (`return 1 + 2`). Throws ScriptError.
template <class T>
T Eval(State& state, std::string_view code, std::string_view chunkName = "chunk") {
  lua_State* L = detail::CheckOpen(state);
  auto core = state.core();
  detail::EntryScope scope(*core);
  const int base = detail::RunChunk(*core, code, chunkName, 1);
  return detail::TakeResult<T>(L, base, "result");
}

// Calls the global function `name` (dotted names walk tables) with `args`, returning its first
// result as R (or nothing for void). Throws ScriptError.
template <class R = void, class... A>
R Call(State& state, std::string_view name, const A&... args) {
  lua_State* L = detail::CheckOpen(state);
  auto core = state.core();
  detail::EntryScope scope(*core);
  const int base = lua_gettop(L);
  try {
    (Convert<Bare<A>>::Push(L, args), ...);
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
  detail::CallNamed(*core, name, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1);
  if constexpr (std::is_void_v<R>) {
    lua_settop(L, base);
  } else {
    return detail::TakeResult<R>(L, base, "result");
  }
}

template <class T>
void SetGlobal(State& state, std::string_view name, T&& value) {
  lua_State* L = detail::CheckOpen(state);
  const int base = lua_gettop(L);
  try {
    Convert<Bare<T>>::Push(L, std::forward<T>(value));
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
  detail::SetGlobalValue(L, name);
}

// The global `name` as a T (read without metamethods). Throws ScriptError when it does not fit.
template <class T>
T GetGlobal(State& state, std::string_view name) {
  lua_State* L = detail::CheckOpen(state);
  const int base = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, -2);
  return detail::TakeResult<T>(L, base, "global");
}

}  // namespace script
