/*
 * Gives a script state the puzzle's bindings by passing that one state to three registration
 * functions, one after another.
 */
#include "puzzle/register_lua.h"

#include "script/State.h"

namespace vantaro {

void RegisterPuzzleTypesLua(script::State& state);
void RegisterPuzzleManagerLua(script::State& state);
void RegisterMaskImgHelperLua(script::State& state);

void RegisterPuzzleLua(script::State& state) {
  RegisterPuzzleTypesLua(state);
  RegisterPuzzleManagerLua(state);
  RegisterMaskImgHelperLua(state);
}

}  // namespace vantaro
