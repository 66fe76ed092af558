/*
 * Lets scripts call the pass search as a static function, without creating an object. The
 * arguments go through unchanged, and each pass becomes one string-keyed map of numbers, in the
 * order the search returned them.
 */
#include <map>

#include "orbit/PassPredictor.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterPassPredictorLua(script::State& state) {
  script::Class<PassPredictor>(state, "PassPredictor")
      .StaticMethod("Predict", [](const std::string& line1, const std::string& line2, double lon, double lat,
                                  double heightKm, double startSp, double spanSeconds, double minElevationDeg) {
        std::vector<std::map<std::string, double>> list;
        for (const SatellitePass& p :
             PassPredictor::Predict(line1, line2, lon, lat, heightKm, startSp, spanSeconds, minElevationDeg)) {
          // Scripts read these keys by name, so renaming one breaks them.
          list.push_back({{"rise", p.rise},
                          {"set", p.set},
                          {"culmination", p.culmination},
                          {"maxElevation", p.maxElevation},
                          {"riseAzimuth", p.riseAzimuth},
                          {"setAzimuth", p.setAzimuth}});
        }
        return list;
      });
}

}  // namespace vantaro
