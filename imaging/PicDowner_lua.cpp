/*
 * Exposes the tile mosaic to scripts, with small wrappers where an argument may be left out. The
 * tile server setters are not bound, so scripts use the address chosen by the program or build.
 */
#include <functional>
#include <optional>

#include "imaging/PicDowner.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterPicDownerLua(script::State& state) {
  script::Class<PicDowner>(state, "PicDowner")
      .Base<engine::MonoBehaviour>()
      .StaticMethod("Init", [](std::optional<std::string> a) { PicDowner::Init(a.value_or("")); })
      .StaticMethod("wgs84_to_tile", &PicDowner::wgs84_to_tile)
      .Method("SetLonLat",
              [](PicDowner& self, float lon, float lat, std::optional<std::function<void()>> allDown) {
                // An omitted callback becomes an empty function, which SetLonLat tests before
                // calling.
                self.SetLonLat(lon, lat, allDown ? std::move(*allDown) : PicDowner::Callback());
              })
      .Field("images", &PicDowner::images)
      .Field("defultColor", &PicDowner::defultColor);
}

}  // namespace vantaro
