// The engine's random source and colour texts as scripts see them.
#include "engine/math/ColorUtility.h"
#include "engine/math/Random.h"
#include "script/Lua.h"

namespace script::detail {

void RegisterRandom(State& s) {
  using engine::Random;
  // The seed keeps only its low 32 bits, so -1 seeds like 4294967295. Integer Range excludes max
  // and float Range includes it: Range(1, 2) on integers gives 1, on floats it can reach 2.
  Class<Random>(s, "Random")
      .StaticMethod("InitState", [](int64_t seed) { Random::InitState(static_cast<uint32_t>(seed)); })
      .StaticProperty("value", &Random::value)
      .StaticMethod(
          "Range", [](int32_t min, int32_t max) { return Random::Range(min, max); },
          [](float min, float max) { return Random::Range(min, max); });
  Class<engine::ColorUtility>(s, "ColorUtility").StaticMethod("TryParseHtmlString", [](std::string_view text) {
    engine::Color color;
    const bool ok = engine::ColorUtility::TryParseHtmlString(text, color);
    // The colour goes back even when ok is false, so a script must test the flag first.
    return std::make_tuple(ok, color);
  });
}

}  // namespace script::detail
