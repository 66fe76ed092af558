/*
 * Gathers the puzzle's three binding functions behind one entry point; InstallPuzzle has no state
 * of its own and only hands that entry point to script::Bindings, which must supply one.
 */
#include "puzzle/register_lua.h"

#include "puzzle/PuzzleComponents.h"
#include "script/Bindings.h"
#include "script/State.h"
#include "tools/register_lua.h"

namespace vantaro {

void RegisterPuzzleTypesLua(script::State& state);
void RegisterPuzzleManagerLua(script::State& state);
void RegisterMaskImgHelperLua(script::State& state);

void RegisterPuzzleLua(script::State& state) {
  RegisterPuzzleTypesLua(state);
  RegisterPuzzleManagerLua(state);
  RegisterMaskImgHelperLua(state);
}

void InstallPuzzle() {
  InstallTools();
  RegisterPuzzleComponents();
  script::Bindings::Add("puzzle", &RegisterPuzzleLua);
}

}  // namespace vantaro
