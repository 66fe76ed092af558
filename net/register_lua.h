#pragma once
// The script interface of the server communication.
namespace script {
class State;
}

namespace vantaro {

void RegisterNetLua(script::State& state);

}  // namespace vantaro
