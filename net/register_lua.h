#pragma once
// The script interface of the server communication.
namespace script {
class State;
}

namespace vantaro {

void RegisterNetLua(script::State& state);
// The module's install function: installs the core and adds RegisterNetLua to script::Bindings as
// "net". Calling it again does nothing.
void InstallNet();

}  // namespace vantaro
