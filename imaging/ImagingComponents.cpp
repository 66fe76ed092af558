#include "imaging/ImagingComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "imaging/PicDowner.h"
#include "imaging/PolyImage.h"

namespace vantaro {

void RegisterImagingComponents() {
  engine::ComponentRegistry::Register<PolyImage>("PolyImage");
  engine::ComponentRegistry::Register<PicDowner>("PicDowner");
}

}  // namespace vantaro
