/*
 * Hooks the imaging module into the program: InstallImaging registers the component types at once
 * and hands script::Bindings one function that adds the three sets of Lua classes to a given
 * state.
 */
#include "imaging/register_lua.h"

#include "core/register_lua.h"
#include "imaging/ImagingComponents.h"
#include "script/Bindings.h"
#include "script/State.h"

namespace vantaro {

void RegisterPolyImageLua(script::State& state);
void RegisterPicDownerLua(script::State& state);
void RegisterBlurImageLua(script::State& state);

void RegisterImagingLua(script::State& state) {
  RegisterPolyImageLua(state);
  RegisterPicDownerLua(state);
  RegisterBlurImageLua(state);
}

void InstallImaging() {
  InstallCore();
  RegisterImagingComponents();
  script::Bindings::Add("imaging", &RegisterImagingLua);
}

}  // namespace vantaro
