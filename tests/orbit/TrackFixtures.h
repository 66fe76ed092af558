#pragma once
// Element sets and helpers shared by the track tests.
#include <algorithm>
#include <limits>
#include <vector>

#include "engine/math/Vector3.h"

namespace trackfixtures {

// ISS-like, slightly eccentric (e = 0.02), epoch 2006-06-26 06:53:44 UTC.
inline constexpr const char* kIssName = "ISS-LIKE";
inline constexpr const char* kIss1 = "1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101";
inline constexpr const char* kIss2 = "2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061";
// The same orbit made circular and undisturbed by drag.
inline constexpr const char* kCircle1 = "1 29238U 06022G   06177.28732010  .00000000  00000-0  00000-0 0   101";
inline constexpr const char* kCircle2 = "2 29238  51.5595 213.7903 0000000  95.2503 267.9010 15.73823839  1061";
// Highly eccentric (e = 0.71), 12-hour orbit.
inline constexpr const char* kMolniya1 = "1 09880U 77021A   06176.56157475  .00000421  00000-0  10000-3 0  9814";
inline constexpr const char* kMolniya2 = "2 09880  64.5968 349.3786 7069051 270.0229  16.3320  2.00813614112380";
// Decays within the hour after its epoch (2005-11-29 00:28:58 UTC).
inline constexpr const char* kDecay1 = "1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534";
inline constexpr const char* kDecay2 = "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708";

// Distance from `p` to the nearest of the segments joining consecutive `points`.
inline float DistanceToPolyline(const std::vector<engine::Vector3>& points, engine::Vector3 p) {
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const engine::Vector3 a = points[i], ab = points[i + 1] - a;
    const float len2 = ab.sqrMagnitude();
    const float t = len2 > 0 ? std::clamp(engine::Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, engine::Vector3::Distance(p, a + ab * t));
  }
  return best;
}

}  // namespace trackfixtures
