#include "widgets/register_lua.h"

#include "script/State.h"

namespace vantaro {

void RegisterHorScrollControllerLua(script::State& state);
void RegisterCircleLayoutGroupLua(script::State& state);
void RegisterFlipAnimationLua(script::State& state);
void RegisterUISafeFitLua(script::State& state);
void RegisterVcCodeControllerLua(script::State& state);

void RegisterWidgetsLua(script::State& state) {
  RegisterWidgetsComponents();
  RegisterHorScrollControllerLua(state);
  RegisterCircleLayoutGroupLua(state);
  RegisterFlipAnimationLua(state);
  RegisterUISafeFitLua(state);
  RegisterVcCodeControllerLua(state);
}

}  // namespace vantaro
