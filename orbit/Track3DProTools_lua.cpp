/*
 * Registers the 3D flight component with the script state, giving scripts the flight calls, the
 * satellite objects, and the samples and flight time of the current flight. The satellite has to
 * be set before InitFree or MoveTo if those are to place it, since a missing one is skipped.
 */
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "orbit/Track3DProTools.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterTrack3DProToolsLua(script::State& state) {
  using T = Track3DProTools;
  // Pause state and stop time have no field here; scripts set them through calls such as SetPause
  // and MoveTo.
  script::Class<T>(state, "Track3DProTools")
      .Base<engine::MonoBehaviour>()
      .Property("sateModel", [](const T& t) { return t.sateModel.get(); },
                [](T& t, engine::Transform* v) { t.sateModel = v; })
      .Property("sate", [](const T& t) { return t.sate.get(); }, [](T& t, engine::Transform* v) { t.sate = v; })
      .Field("type", &T::type)
      .Field("curTime", &T::curTime)
      .Field("points", &T::points)
      .Method("Stay", &T::Stay)
      .Method("InitFree", &T::InitFree)
      .Method("Init", &T::Init)
      .Method("MoveTo", &T::MoveTo)
      .Method("SetCenterIsRotating", &T::SetCenterIsRotating)
      .Method("SetUpdateTime", &T::SetUpdateTime)
      .Method("GetMoveTime", &T::GetMoveTime)
      .Method("SetPause", &T::SetPause)
      .Method("SetDrawing", &T::SetDrawing)
      .Method("SetIconRect", &T::SetIconRect)
      .Method("RemoveIconRect", &T::RemoveIconRect);
}

}  // namespace vantaro
