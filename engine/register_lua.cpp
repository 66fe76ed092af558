/*
 * Connects the engine to the program in two steps. InstallEngine registers the component types and
 * hands RegisterEngineLua to script::Bindings; RegisterEngineLua, once called with a State, runs
 * one binding function per area of the engine on it. Both are plain call lists without state of
 * their own, so a new area needs a line in each list that concerns it.
 */
#include "engine/register_lua.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/carousel/EnhanceScrollView.h"
#include "engine/effects/Effects.h"
#include "engine/lines/UILine.h"
#include "engine/listview/LoopListView2.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"
#include "script/Bindings.h"
#include "script/State.h"

namespace script::detail {
// These are declared by hand, not through a header, so a signature changed at the definition
// (RegisterRender's is in Render_lua.cpp) shows up only when linking.
void RegisterValueTypes(State& state);
void RegisterDateTimes(State& state);
void RegisterPlayerPrefs(State& state);
void RegisterEngineObjects(State& state);
void RegisterTime(State& state);
void RegisterDebug(State& state);
void RegisterAssets(State& state);
void RegisterAudio(State& state);
void RegisterRandom(State& state);
void RegisterRender(State& state);
void RegisterPhysics(State& state);
void RegisterTween(State& state);
void RegisterUi(State& state);
void RegisterListView(State& state);
void RegisterLines(State& state);
void RegisterInput(State& state);
void RegisterAnimation(State& state);
void RegisterInputField(State& state);
void RegisterCarousel(State& state);
void RegisterCoroutines(State& state);
void RegisterWeb(State& state);
void RegisterEffects(State& state);
}  // namespace script::detail

namespace engine {

void RegisterEngineLua(script::State& state) {
  using namespace script::detail;
  RegisterValueTypes(state);
  RegisterDateTimes(state);
  RegisterPlayerPrefs(state);
  // Stays ahead of areas such as RegisterRender, which names Object, Component and Behaviour as
  // base classes without binding them itself.
  RegisterEngineObjects(state);
  RegisterTime(state);
  RegisterDebug(state);
  RegisterAssets(state);
  RegisterWeb(state);
  RegisterCoroutines(state);
  RegisterAudio(state);
  RegisterRandom(state);
  RegisterRender(state);
  RegisterPhysics(state);
  RegisterTween(state);
  RegisterUi(state);
  RegisterListView(state);
  RegisterLines(state);
  RegisterInput(state);
  RegisterAnimation(state);
  RegisterInputField(state);
  RegisterCarousel(state);
  RegisterEffects(state);
}

void InstallEngine() {
  RegisterRenderComponents();
  RegisterPhysicsComponents();
  RegisterUiComponents();
  RegisterEffectComponents();
  RegisterListViewComponents();
  RegisterLineComponents();
  RegisterCarouselComponents();
  RegisterAnimationComponents();
  RegisterAudioComponents();
  // Passes only the function's address, so the component types above get registered without
  // needing a script State.
  script::Bindings::Add("engine", &RegisterEngineLua);
}

}  // namespace engine
