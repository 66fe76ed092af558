/*
 * Bundles the script bindings of the platform classes. InstallPlatform installs the core module
 * first, then adds RegisterPlatformLua under "platform"; the classes are bound when that function
 * receives a script state.
 */
#include "platform/register_lua.h"

#include "core/register_lua.h"
#include "script/Bindings.h"
#include "script/State.h"

namespace vantaro {

void RegisterMiAccountInfoLua(script::State& state);
void RegisterMyLoginCallbackLua(script::State& state);
void RegisterMyExitCallbackLua(script::State& state);
void RegisterMySDKLua(script::State& state);

void RegisterPlatformLua(script::State& state) {
  RegisterMiAccountInfoLua(state);
  RegisterMyLoginCallbackLua(state);
  RegisterMyExitCallbackLua(state);
  RegisterMySDKLua(state);
}

void InstallPlatform() {
  InstallCore();
  script::Bindings::Add("platform", &RegisterPlatformLua);
}

}  // namespace vantaro
