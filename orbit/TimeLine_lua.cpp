/*
 * Binds TimeLine to Lua scripts, including the drag handlers, so a script can pass on drag events
 * itself. Writing `curTimeScale` alone does not change the ruler: SetTimeScale must follow to
 * check the value, update the step and redraw.
 */
#include "orbit/TimeLine.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterTimeLineLua(script::State& state) {
  script::Class<TimeLine>(state, "TimeLine")
      .Base<engine::MonoBehaviour>()
      .Method("Init", &TimeLine::Init)
      .Method("SetTimeScale", &TimeLine::SetTimeScale)
      .Method("SetIsPause", &TimeLine::SetIsPause)
      .Method("SetTime", &TimeLine::SetTime)
      .Method("SetAuto", &TimeLine::SetAuto)
      .Method("GetCenterTimeString", &TimeLine::GetCenterTimeString)
      .Method("GetCenterTimeSp", &TimeLine::GetCenterTimeSp)
      .Method("OnBeginDrag", &TimeLine::OnBeginDrag)
      .Method("OnDrag", &TimeLine::OnDrag)
      .Method("OnEndDrag", &TimeLine::OnEndDrag)
      .Field("curTimeScale", &TimeLine::curTimeScale);
}

}  // namespace vantaro
