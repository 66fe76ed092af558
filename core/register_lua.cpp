/*
 * Adds the core's script bindings on top of the engine's. InstallCore puts the engine in first,
 * then the core's component types, and last hands RegisterCoreLua over as a function pointer. No
 * binding is made at that point: RegisterCoreLua needs a script state, and runs once for each
 * state it is called with.
 */
#include "core/register_lua.h"

#include "core/CoreComponents.h"
#include "engine/register_lua.h"
#include "script/Bindings.h"
#include "script/State.h"

namespace vantaro {

void RegisterServerLua(script::State& state);
void RegisterGameLaunchLua(script::State& state);
void RegisterLuaBehaviourLua(script::State& state);
void RegisterVersionConfigLua(script::State& state);
void RegisterABInfoLua(script::State& state);
void RegisterLoaderLua(script::State& state);
void RegisterAudioManagerLua(script::State& state);
void RegisterMaskWordMgrLua(script::State& state);
void RegisterHttpDownLoadLua(script::State& state);
void RegisterBundleLoaderLua(script::State& state);

void RegisterCoreLua(script::State& state) {
  RegisterServerLua(state);
  RegisterLuaBehaviourLua(state);
  RegisterGameLaunchLua(state);
  RegisterVersionConfigLua(state);
  RegisterABInfoLua(state);
  RegisterLoaderLua(state);
  RegisterAudioManagerLua(state);
  RegisterMaskWordMgrLua(state);
  RegisterHttpDownLoadLua(state);
  RegisterBundleLoaderLua(state);
}

void InstallCore() {
  engine::InstallEngine();
  RegisterCoreComponents();
  script::Bindings::Add("core", &RegisterCoreLua);
}

}  // namespace vantaro
