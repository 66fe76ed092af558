#include "app/Install.h"

#include "core/CoreComponents.h"
#include "core/GameLaunch.h"
#include "core/register_lua.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "net/NetManager.h"
#include "net/register_lua.h"
#include "script/Bindings.h"
#include "script/State.h"

namespace vantaro::app {

void InstallModules() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  RegisterCoreComponents();
  engine::RegisterRenderComponents();
  engine::RegisterPhysicsComponents();
  script::Bindings::Add("core", &RegisterCoreLua);
  script::Bindings::Add("net", &RegisterNetLua);
  GameLaunch::SetEnvironmentSetup([](script::State& state) { script::Bindings::RegisterAll(state); });
  InstallNetStartHook();
}

}  // namespace vantaro::app
