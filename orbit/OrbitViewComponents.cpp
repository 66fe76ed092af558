#include "orbit/OrbitViewComponents.h"

#include "engine/animation/Animator.h"
#include "engine/scene/ComponentRegistry.h"
#include "orbit/SatelliteEditor.h"
#include "orbit/SatelliteEditorNew.h"
#include "orbit/SatelliteObject.h"
#include "orbit/SatellitePart.h"

namespace vantaro {

void RegisterOrbitViewComponents() {
  using engine::ComponentRegistry;
  engine::RegisterAnimationComponents();
  ComponentRegistry::Register<SatelliteEditor>("SatelliteEditor");
  ComponentRegistry::Register<SatelliteEditorNew>("SatelliteEditorNew");
  ComponentRegistry::Register<SatellitePart>("SatellitePart");
  ComponentRegistry::Register<SatelliteObject>("SatelliteObject");
}

}  // namespace vantaro
