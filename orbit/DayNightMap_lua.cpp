/*
 * Offers Paint to scripts as a static method; the lambda only forwards its arguments, so Paint's
 * own checks cover script calls too.
 */
#include "engine/asset/Texture2D.h"
#include "orbit/DayNightMap.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterDayNightMapLua(script::State& state) {
  script::Class<DayNightMap>(state, "DayNightMap")
      .StaticMethod("Paint", [](const engine::Texture2D& day, const engine::Texture2D& night, engine::Texture2D& target,
                                double timeSp) { DayNightMap::Paint(day, night, target, timeSp); });
}

}  // namespace vantaro
