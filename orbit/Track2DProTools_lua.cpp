/*
 * Gives scripts the flat-map track: its map size, line template and satellite image, and the calls
 * that start, pause, redraw and clear it.
 */
#include "engine/lines/UILine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Image.h"
#include "orbit/Track2DProTools.h"
#include "orbit/Track3DProTools.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterTrack2DProToolsLua(script::State& state) {
  using T = Track2DProTools;
  // The Ref members go through lambdas that exchange raw pointers, while the two map sizes are
  // plain numbers bound as fields. GetPos and DrawSplite are not offered to scripts.
  script::Class<T>(state, "Track2DProTools")
      .Base<engine::MonoBehaviour>()
      .Field("mapWidth", &T::mapWidth)
      .Field("mapHeight", &T::mapHeight)
      .Property("splineItem", [](const T& t) { return t.splineItem.get(); },
                [](T& t, engine::UILine* item) { t.splineItem = item; })
      .Property("imgSatellite", [](const T& t) { return t.imgSatellite.get(); },
                [](T& t, engine::Image* img) { t.imgSatellite = img; })
      .Method("Init", &T::Init)
      .Method("SetIsPause", &T::SetIsPause)
      .Method("SetTime", &T::SetTime)
      .Method("Clear", &T::Clear);
}

}  // namespace vantaro
