/*
 * Registers the flat-map track component with the script state, so that scripts can size the map,
 * supply the line template and the satellite image, and drive the track through start, pause, time
 * and clear calls.
 */
#include "engine/lines/UILine.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Image.h"
#include "orbit/Track2DTools.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterTrack2DToolsLua(script::State& state) {
  // The two object references go through accessor pairs, which hand scripts a plain pointer and
  // store one back.
  script::Class<Track2DTools>(state, "Track2DTools")
      .Base<engine::MonoBehaviour>()
      .Field("mapWidth", &Track2DTools::mapWidth)
      .Field("mapHeight", &Track2DTools::mapHeight)
      .Property("splineItem", [](const Track2DTools& t) { return t.splineItem.get(); },
                [](Track2DTools& t, engine::UILine* item) { t.splineItem = item; })
      .Property("imgSatellite", [](const Track2DTools& t) { return t.imgSatellite.get(); },
                [](Track2DTools& t, engine::Image* img) { t.imgSatellite = img; })
      .Method("Init", &Track2DTools::Init)
      .Method("SetIsPause", &Track2DTools::SetIsPause)
      .Method("SetTime", &Track2DTools::SetTime)
      .Method("Clear", &Track2DTools::Clear);
}

}  // namespace vantaro
