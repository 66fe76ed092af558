#pragma once
// The script interface of the utility library.
namespace script {
class State;
}

namespace vantaro {

void RegisterToolsLua(script::State& state);

}  // namespace vantaro
