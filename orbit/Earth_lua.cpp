/*
 * Binds Earth for scripts on top of its MonoBehaviour base: the four setters are exposed, its
 * fields and AngleAt are not.
 */
#include "orbit/Earth.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterEarthLua(script::State& state) {
  script::Class<Earth>(state, "Earth")
      .Base<engine::MonoBehaviour>()
      .Method("SetTimeDiff", &Earth::SetTimeDiff)
      .Method("SetUpdateTime", &Earth::SetUpdateTime)
      .Method("SetIsPause", &Earth::SetIsPause)
      .Method("SetTime", &Earth::SetTime);
}

}  // namespace vantaro
