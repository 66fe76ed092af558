/*
 * Exposes the satellite flight to scripts: a script assigns sate and sateModel, starts a flight
 * with Init or MoveTo and then steers it, while the per-frame update and the line drawing stay in
 * C++.
 */
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "orbit/SatelliteTrackFree.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterSatelliteTrackFreeLua(script::State& state) {
  using S = SatelliteTrackFree;
  // sate and sateModel are Ref members, so lambdas hand scripts the raw pointer and store one
  // back. sate has to be set before Init, MoveTo, Stay or SpeedUp, which throw without it.
  script::Class<S>(state, "SatelliteTrackFree")
      .Base<engine::MonoBehaviour>()
      .Property("sate", [](const S& t) { return t.sate.get(); }, [](S& t, engine::Transform* v) { t.sate = v; })
      .Property("sateModel", [](const S& t) { return t.sateModel.get(); },
                [](S& t, engine::Transform* v) { t.sateModel = v; })
      .Method("Stay", &S::Stay)
      .Method("Init", &S::Init)
      .Method("MoveTo", &S::MoveTo)
      .Method("SetCenterIsRotating", &S::SetCenterIsRotating)
      .Method("SetUpdateTime", &S::SetUpdateTime)
      .Method("GetCurPos", &S::GetCurPos)
      .Method("GetCurMoveToPos", &S::GetCurMoveToPos)
      .Method("SpeedUp", &S::SpeedUp)
      .Method("GetMoveTime", &S::GetMoveTime)
      .Method("SetPause", &S::SetPause)
      .Method("SetDrawing", &S::SetDrawing)
      .Method("SetIconRect", &S::SetIconRect)
      .Method("RemoveIconRect", &S::RemoveIconRect);
}

}  // namespace vantaro
