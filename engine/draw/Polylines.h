#pragma once
// Polylines: point lists drawn by the renderer as strips of a width in pixels, with a colour per
// segment. Whoever owns lines (the line components) adds a source once; every camera asks every
// source for its lines each frame and draws the world lines of its culling mask after the meshes
// (depth tested against them) and the screen lines over them, before the canvases.
//
//   int id = Polylines::AddSource([this](const Camera& camera, std::vector<LineStrip>& out) {
//     out.push_back({.points = track, .colors = {Color::green()}, .width = 3});
//   });
//   ...
//   Polylines::RemoveSource(id);
#include <functional>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera;

enum class PolylineSpace {
  World,   // points in world units, seen through the camera
  Screen,  // points in pixels of the camera's target (origin lower-left), z ignored
};

struct LineStrip {
  std::vector<Vector3> points;
  // One per segment (points - 1, or points when `loop`), or one for every segment; empty: white.
  std::vector<Color> colors{};
  float width = 1.0f;  // in pixels of the target
  PolylineSpace space = PolylineSpace::World;
  bool loop = false;  // joins the last point back to the first
  int layer = 0;      // world lines draw for cameras whose culling mask has this layer
};

class Polylines {
 public:
  using Source = std::function<void(const Camera& camera, std::vector<LineStrip>& out)>;
  static int AddSource(Source source);
  static void RemoveSource(int id);
  // The lines every source gives for `camera`.
  static std::vector<LineStrip> Collect(const Camera& camera);
};

}  // namespace engine
