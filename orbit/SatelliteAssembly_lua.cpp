// The script members of the satellite assembly markers; the other assembly records are read from
// the stored data only.
#include "orbit/SatelliteObject.h"
#include "orbit/SatellitePart.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterSatelliteAssemblyLua(script::State& state) {
  script::Class<SatellitePart>(state, "SatellitePart")
      .Base<engine::MonoBehaviour>()
      .Field("partId", &SatellitePart::partId)
      .Field("targetPos", &SatellitePart::targetPos)
      .Field("targetRotation", &SatellitePart::targetRotation);
  script::Class<SatelliteObject>(state, "SatelliteObject")
      .Base<engine::MonoBehaviour>()
      .Field("energyAnimator", &SatelliteObject::energyAnimator);
}

}  // namespace vantaro
