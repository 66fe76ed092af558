#pragma once
// The script interface of the platform services bridge.
namespace script {
class State;
}

namespace vantaro {

void RegisterPlatformLua(script::State& state);

}  // namespace vantaro
