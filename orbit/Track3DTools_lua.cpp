/*
 * Makes Track3DTools usable from scripts as a class based on MonoBehaviour, with `satellite` as
 * its one property. The methods are bound as plain member pointers, so scripts pass arguments in
 * the C++ order. IsInRange and the propagation and memo counters stay on the C++ side.
 */
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "orbit/Track3DTools.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterTrack3DToolsLua(script::State& state) {
  script::Class<Track3DTools>(state, "Track3DTools")
      .Base<engine::MonoBehaviour>()
      .Property("satellite", [](const Track3DTools& t) { return t.satellite.get(); },
                [](Track3DTools& t, engine::Transform* s) { t.satellite = s; })
      .Method("Init", &Track3DTools::Init)
      .Method("SetIsPause", &Track3DTools::SetIsPause)
      .Method("SetTime", &Track3DTools::SetTime)
      .Method("SetDrawing", &Track3DTools::SetDrawing)
      .Method("SetUpdateTime", &Track3DTools::SetUpdateTime)
      .Method("GetEnterTime", &Track3DTools::GetEnterTime)
      .Method("CheckPointState", &Track3DTools::CheckPointState)
      .Method("GetTimeOfPoint", &Track3DTools::GetTimeOfPoint)
      .Method("GetSpeed", &Track3DTools::GetSpeed);
}

}  // namespace vantaro
