#pragma once
// The script interface of the jigsaw puzzle.
namespace script {
class State;
}

namespace vantaro {

void RegisterPuzzleLua(script::State& state);

}  // namespace vantaro
