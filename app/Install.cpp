#include "app/Install.h"

#include "core/CoreComponents.h"
#include "core/GameLaunch.h"
#include "core/register_lua.h"
#include "engine/effects/Effects.h"
#include "engine/listview/LoopListView2.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"
#include "imaging/ImagingComponents.h"
#include "imaging/register_lua.h"
#include "net/NetManager.h"
#include "net/register_lua.h"
#include "platform/register_lua.h"
#include "orbit/OrbitViewComponents.h"
#include "orbit/register_lua.h"
#include "puzzle/PuzzleComponents.h"
#include "puzzle/register_lua.h"
#include "script/Bindings.h"
#include "script/State.h"
#include "tools/register_lua.h"
#include "widgets/register_lua.h"

namespace vantaro::app {

void InstallModules() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  RegisterCoreComponents();
  engine::RegisterRenderComponents();
  engine::RegisterPhysicsComponents();
  engine::RegisterUiComponents();
  engine::RegisterEffectComponents();
  engine::RegisterListViewComponents();
  RegisterWidgetComponents();
  RegisterOrbitViewComponents();
  RegisterPuzzleComponents();
  RegisterImagingComponents();
  script::Bindings::Add("core", &RegisterCoreLua);
  script::Bindings::Add("net", &RegisterNetLua);
  script::Bindings::Add("tools", &RegisterToolsLua);
  script::Bindings::Add("platform", &RegisterPlatformLua);
  script::Bindings::Add("orbit", &RegisterOrbitLua);
  script::Bindings::Add("widgets", &RegisterWidgetsLua);
  script::Bindings::Add("puzzle", &RegisterPuzzleLua);
  script::Bindings::Add("imaging", &RegisterImagingLua);
  GameLaunch::SetEnvironmentSetup([](script::State& state) { script::Bindings::RegisterAll(state); });
  InstallNetStartHook();
}

}  // namespace vantaro::app
