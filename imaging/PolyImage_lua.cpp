#include <cstdio>
#include <exception>

#include "imaging/PolyImage.h"
#include "imaging/PolyTools.h"
#include "script/Lua.h"
#include "script/Registrar.h"

namespace vantaro {
namespace {

using engine::Vector2;

// SetTex(points) rewrites the caller's table with the pixel coordinates, so it is hand-written:
// the bound forms pass lists by copy. No C++ object with a destructor is alive when it raises.
int SetTex(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  char error[256] = {};
  try {
    PolyImage& self = script::Get<PolyImage>(L, 1);
    std::vector<Vector2> points = script::Get<std::vector<Vector2>>(L, 2);
    self.SetTex(points);
    for (size_t i = 0; i < points.size(); ++i) {
      script::Push(L, points[i]);
      lua_rawseti(L, 2, static_cast<lua_Integer>(i + 1));
    }
  } catch (const std::exception& e) {
    std::snprintf(error, sizeof error, "SetTex: %s", e.what());
  }
  if (error[0] != '\0') return luaL_error(L, "%s", error);
  return 0;
}

}  // namespace

void RegisterPolyImageLua(script::State& state) {
  script::Class<PolyImage>(state, "PolyImage")
      .Base<engine::MonoBehaviour>()
      .RawMethod("SetTex", &SetTex)
      .Method("FillPolygon", &PolyImage::FillPolygon)
      .Method("PloygonEnvelope", &PolyImage::PloygonEnvelope)
      .Method("IsInPolygon", &PolyImage::IsInPolygon)
      .Field("image", &PolyImage::image);
  script::Class<PolyTools>(state, "PolyTools")
      .StaticMethod("FillPolygon", &PolyTools::FillPolygon)
      .StaticMethod("PloygonEnvelope", &PolyTools::PloygonEnvelope)
      .StaticMethod("IsInPolygon", &PolyTools::IsInPolygon);
}

}  // namespace vantaro
