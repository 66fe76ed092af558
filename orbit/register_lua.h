#pragma once
// The script interface of the satellite orbit display.
namespace script {
class State;
}

namespace vantaro {

void RegisterOrbitLua(script::State& state);

}  // namespace vantaro
