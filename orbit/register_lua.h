#pragma once
// The script interface of the satellite orbit display.
namespace script {
class State;
}

namespace vantaro {

void RegisterOrbitLua(script::State& state);
// The module's install function: installs the utility library (and the core), registers its
// component types and adds RegisterOrbitLua to script::Bindings as "orbit". Calling it again does
// nothing.
void InstallOrbit();

}  // namespace vantaro
