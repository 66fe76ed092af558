#include "imaging/ImagingComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "imaging/PolyImage.h"

namespace vantaro {

void RegisterImagingComponents() {
  engine::ComponentRegistry::Register<PolyImage>("PolyImage");
}

}  // namespace vantaro
