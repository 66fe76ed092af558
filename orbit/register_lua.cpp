/*
 * Gathers the script bindings of the orbit display behind one function. InstallOrbit installs the
 * utility module and registers the component types, then hands script::Bindings a pointer to
 * RegisterOrbitLua. No class is bound at that point: binding happens when RegisterOrbitLua is
 * called with a script state, which it passes to each component's register function in turn.
 */
#include "orbit/register_lua.h"

#include "orbit/OrbitViewComponents.h"
#include "script/Bindings.h"
#include "script/State.h"
#include "tools/register_lua.h"

namespace vantaro {

// Declared by hand here instead of through headers. A new component needs both a declaration in
// this list and a call in RegisterOrbitLua, and a name with no matching definition shows up only
// at link time.
void RegisterOrbitToolsLua(script::State& state);
void RegisterTrack3DToolsLua(script::State& state);
void RegisterTrack2DToolsLua(script::State& state);
void RegisterSatelliteAssemblyLua(script::State& state);
void RegisterEarthLua(script::State& state);
void RegisterVRCamCtrlLua(script::State& state);
void RegisterSatelliteMoveLua(script::State& state);
void RegisterTimeLineLua(script::State& state);
void RegisterUIFollowLua(script::State& state);
void RegisterUIContentLineLua(script::State& state);
void RegisterSatelliteTrackFreeLua(script::State& state);
void RegisterTrack3DProToolsLua(script::State& state);
void RegisterTrack2DProToolsLua(script::State& state);
void RegisterPassPredictorLua(script::State& state);
void RegisterSunPositionLua(script::State& state);
void RegisterDayNightMapLua(script::State& state);
void RegisterSatelliteSetLua(script::State& state);

void RegisterOrbitLua(script::State& state) {
  RegisterOrbitToolsLua(state);
  RegisterTrack3DToolsLua(state);
  RegisterTrack2DToolsLua(state);
  RegisterSatelliteAssemblyLua(state);
  RegisterEarthLua(state);
  RegisterVRCamCtrlLua(state);
  RegisterSatelliteMoveLua(state);
  RegisterTimeLineLua(state);
  RegisterUIFollowLua(state);
  RegisterUIContentLineLua(state);
  RegisterSatelliteTrackFreeLua(state);
  RegisterTrack3DProToolsLua(state);
  RegisterTrack2DProToolsLua(state);
  RegisterPassPredictorLua(state);
  RegisterSunPositionLua(state);
  RegisterDayNightMapLua(state);
  RegisterSatelliteSetLua(state);
}

void InstallOrbit() {
  InstallTools();
  RegisterOrbitViewComponents();
  script::Bindings::Add("orbit", &RegisterOrbitLua);
}

}  // namespace vantaro
