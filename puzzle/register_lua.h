#pragma once
// The script interface of the jigsaw puzzle.
namespace script {
class State;
}

namespace vantaro {

void RegisterPuzzleLua(script::State& state);
// The module's install function: installs the utility library (and the core), registers its
// component types and adds RegisterPuzzleLua to script::Bindings as "puzzle". Calling it again does
// nothing.
void InstallPuzzle();

}  // namespace vantaro
