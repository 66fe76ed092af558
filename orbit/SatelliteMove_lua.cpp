/*
 * Binds SatelliteMove's flight calls to Lua scripts together with `sateTrans`, which must be set
 * before MoveTo or that call throws.
 */
#include "orbit/SatelliteMove.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterSatelliteMoveLua(script::State& state) {
  script::Class<SatelliteMove>(state, "SatelliteMove")
      .Base<engine::MonoBehaviour>()
      .Method("MoveTo", &SatelliteMove::MoveTo)
      .Method("SpeedUp", &SatelliteMove::SpeedUp)
      .Method("Stop", &SatelliteMove::Stop)
      .Field("sateTrans", &SatelliteMove::sateTrans);
}

}  // namespace vantaro
