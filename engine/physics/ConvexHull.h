#pragma once
// The convex hull of a point set as the planes of its faces, for convex mesh colliders.
#include <optional>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

struct HullPlane {
  Vector3 normal;  // outward, length one
  float offset;    // inside: dot(normal, x) <= offset
};

// The face planes of the hull of `points` (quickhull). Points closer than 1e-5 of the set's size
// count as one. A set of more than 1024 distinct points is first cut down to its extreme points
// along 1024 evenly spread directions, so the hull stays small and is built quickly; for a dense
// sphere it then lies inside the exact hull by about 0.5% of the radius. Nothing when the points
// span no volume (all on one plane, a line or a point).
std::optional<std::vector<HullPlane>> ConvexHullPlanes(const std::vector<Vector3>& points);

}  // namespace engine
