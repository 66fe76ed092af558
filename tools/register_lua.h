#pragma once
// The script interface of the utility library.
namespace script {
class State;
}

namespace vantaro {

void RegisterToolsLua(script::State& state);
// The module's install function: installs the core and adds RegisterToolsLua to script::Bindings as
// "tools". Calling it again does nothing.
void InstallTools();

}  // namespace vantaro
