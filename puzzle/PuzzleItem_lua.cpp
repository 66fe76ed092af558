// The puzzle's records and pieces as script types: scripts hand them back to the board (they come
// out of its fields and tables) but see none of their members.
#include "puzzle/PuzzleData.h"
#include "puzzle/PuzzleItem.h"
#include "puzzle/PuzzleMask.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterPuzzleTypesLua(script::State& state) {
  script::Class<PuzzleData>(state, "PuzzleData");
  script::Class<PuzzleMask>(state, "PuzzleMask").Base<engine::MonoBehaviour>();
  script::Class<PuzzleItem>(state, "PuzzleItem").Base<engine::MonoBehaviour>();
}

}  // namespace vantaro
