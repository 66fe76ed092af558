/*
 * Ties the puzzle's component classes to the name strings by which they are looked up, and sets up
 * the piece shader in the same call.
 */
#include "puzzle/PuzzleComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "puzzle/MaskImgHelper.h"
#include "puzzle/PuzzleItem.h"
#include "puzzle/PuzzleManager.h"
#include "puzzle/PuzzleMask.h"
#include "puzzle/PuzzleShader.h"
#include "puzzle/PuzzleUIItem.h"

namespace vantaro {

void RegisterPuzzleComponents() {
  engine::ComponentRegistry::Register<PuzzleManager>("PuzzleManager");
  engine::ComponentRegistry::Register<PuzzleMask>("PuzzleMask");
  // This string equals what PuzzleItem::typeName() returns, as the one for MaskImgHelper does;
  // change such a pair together.
  engine::ComponentRegistry::Register<PuzzleItem>("PuzzleItem");
  engine::ComponentRegistry::Register<PuzzleUIItem>("PuzzleUIItem");
  engine::ComponentRegistry::Register<MaskImgHelper>("MaskImgHelper");
  RegisterPuzzleShader();
}

}  // namespace vantaro
