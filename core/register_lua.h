#pragma once
// The script interface of the application core.
namespace script {
class State;
}

namespace vantaro {

void RegisterCoreLua(script::State& state);
// The module's install function: installs the engine, registers its component types and adds
// RegisterCoreLua to script::Bindings as "core". Calling it again does nothing.
void InstallCore();

}  // namespace vantaro
