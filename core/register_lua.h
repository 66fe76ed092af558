#pragma once
// The script interface of the application core.
namespace script {
class State;
}

namespace vantaro {

void RegisterCoreLua(script::State& state);

}  // namespace vantaro
