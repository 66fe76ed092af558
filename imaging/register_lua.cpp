/*
 * Single entry point that makes the imaging code available to scripts. The components and shader
 * are registered first, then the script classes that expose them.
 */
#include "imaging/register_lua.h"

#include "imaging/ImagingComponents.h"
#include "script/State.h"

namespace vantaro {

void RegisterPolyImageLua(script::State& state);
void RegisterPicDownerLua(script::State& state);
void RegisterBlurImageLua(script::State& state);

void RegisterImagingLua(script::State& state) {
  RegisterImagingComponents();
  RegisterPolyImageLua(state);
  RegisterPicDownerLua(state);
  RegisterBlurImageLua(state);
}

}  // namespace vantaro
