/*
 * Lets scripts read the shown pitch and yaw as a copy, with no setter bound.
 */
#include "orbit/VRCamCtrl.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterVRCamCtrlLua(script::State& state) {
  script::Class<VRCamCtrl>(state, "VRCamCtrl")
      .Base<engine::MonoBehaviour>()
      .Property("CurrentAngles", [](const VRCamCtrl& c) { return c.CurrentAngles(); });
}

}  // namespace vantaro
