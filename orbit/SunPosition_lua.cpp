/*
 * Gives scripts the sub-solar point; the lambda selects the overload that returns a Vector2.
 */
#include "orbit/SunPosition.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterSunPositionLua(script::State& state) {
  script::Class<SunPosition>(state, "SunPosition")
      .StaticMethod("SubSolarPoint", [](double timeSp) { return SunPosition::SubSolarPoint(timeSp); });
}

}  // namespace vantaro
