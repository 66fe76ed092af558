/*
 * Makes the picture components creatable by name. The blur shader is registered alongside them
 * because BlurImage's blur builds its material from the shader's name.
 */
#include "imaging/ImagingComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "imaging/BlurImage.h"
#include "imaging/MyScalableBlur.h"
#include "imaging/PicDowner.h"
#include "imaging/PolyImage.h"

namespace vantaro {

void RegisterImagingComponents() {
  engine::ComponentRegistry::Register<PolyImage>("PolyImage");
  engine::ComponentRegistry::Register<PicDowner>("PicDowner");
  engine::ComponentRegistry::Register<BlurImage>("BlurImage");
  RegisterEfficientBlurShader();
}

}  // namespace vantaro
