#pragma once
// `vantaro api OUT`: the script surface as annotation files for the Lua language server.
namespace script {
class State;
}

namespace vantaro::app {

class ParsedArgs;

int Api(const ParsedArgs& args);

// Binds exec's own helpers (the App table, print to stdout, the Demo proxy) into `state`, as
// `vantaro exec` does (app/App_lua.cpp).
void BindExecHelpers(script::State& state);

}  // namespace vantaro::app
