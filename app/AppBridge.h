#pragma once
// App.Call, App.Get and App.Eval: the exec script reaching into the app's own script environment.
// Plain values cross over (script/ValueCopy.h); the app's errors come back as the script's.
struct lua_State;

namespace vantaro::app {

// Adds Call, Get and Eval to the table at `table` of `L`.
void AddAppBridge(lua_State* L, int table);

}  // namespace vantaro::app
