#pragma once
// The geographic and orbit-sampling helpers of the utility class `Tools` (scripts call them as
// Tools.GetLonLat and so on).
//
// Earth frame: y is the polar axis (north +y); in the Earth's own frame longitude 0 lies along +z
// and east longitudes toward -x; one scene unit is 1000 km. The Earth model turns about y by
// EarthRotation::AngleDegrees (by default 360 deg * (seconds of the clock time of day) / 86164).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/math/Vector3.h"
#include "engine/time/DateTime.h"

namespace vantaro {

// One sampled position, as the native orbit library writes it.
struct SAT_POS {
  double longitude;  // degrees
  double latitude;   // degrees
  double h;          // filled by the library, not read here
};
static_assert(sizeof(SAT_POS) == 24 && offsetof(SAT_POS, latitude) == 8 && offsetof(SAT_POS, h) == 16);

// The result of a transfer test, as the native orbit library writes it.
struct TraceInfo {
  int32_t n;         // positions on the transfer path; 0 or less: no reachable path
  double n_cycle;    // filled by the library, not read here
  double time;       // filled by the library, not read here
  int32_t idx_new;   // filled by the library, not read here
};
static_assert(sizeof(TraceInfo) == 32 && offsetof(TraceInfo, n_cycle) == 8 && offsetof(TraceInfo, time) == 16 &&
              offsetof(TraceInfo, idx_new) == 24);

class OrbitTools {
 public:
  // Longitude and latitude (degrees) of a scene-frame position over the Earth turned as at `dt`.
  static engine::Vector2 GetLonLat(engine::Vector3 pos, const engine::DateTime& dt);
  // Longitude and latitude of a position in the Earth's own frame.
  static engine::Vector2 GetLonLatByPosition(engine::Vector3 pos);
  // Unit direction of (longitude, latitude) in the Earth's own frame.
  static engine::Vector3 GetLocalDirByLonLat(engine::Vector2 lonLat);
  // Point on an equirectangular map of the given size whose origin is the map's centre.
  static engine::Vector2 GetPosFromLatAndLong(engine::Vector2 lonlat, float mapWidth, float mapHeight);
  // "东经120°30′0″" style text. A value that is not a finite number is an error.
  static std::string ConvertDigitalToDegrees(double digitalDegree, bool isLon);
  // The first collider the camera's ray through the screen point (pixels) meets, at any distance and
  // on any layer (`layer` is accepted and not applied); an all-zero record when nothing is hit.
  static engine::RaycastHit EarthRayCastHit(engine::Camera* cam, engine::Vector2 screenPos, const std::string& layer);

  // The most points GetTrackPosList gives (24 bytes each from the library, 8 in the list): a
  // million, 32 MB. The program or an app may change it.
  static int64_t maxTrackPoints;

  // The free orbit from `start_lonlat` sampled at start_time, start_time + step, ...: timecount /
  // step points (none when step is not positive). More than maxTrackPoints is an error
  // (std::length_error) naming the count, before anything is allocated.
  static std::vector<engine::Vector2> GetTrackPosList(engine::Vector2 start_lonlat, int32_t start_time,
                                                      int32_t timecount, int32_t step);
  // The transfer path to `target_lonlat`, first point at the start; none when it is unreachable.
  static std::optional<std::vector<engine::Vector2>> GetChangeTrackPosList(engine::Vector2 start_lonlat,
                                                                           engine::Vector2 target_lonlat,
                                                                           int32_t time_max, int32_t step);
};

}  // namespace vantaro
