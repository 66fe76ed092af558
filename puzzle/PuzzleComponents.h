#pragma once
// Registers the puzzle's components by name (scene files, AddComponent, Instantiate) and its
// piece shader.
namespace vantaro {

void RegisterPuzzleComponents();

}  // namespace vantaro
