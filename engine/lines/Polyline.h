#pragma once
// Polyline: a line drawn through a list of points, in the world (3D) or in a UI rectangle (2D).
//
// The line owns its point list; code that animates it writes the points and then calls Draw, or
// switches on automatic drawing (Draw3DAuto), after which every frame draws the points as they are
// then. Each segment has its own colour. A continuous line joins every point to the next (n points,
// n - 1 segments); a discrete line joins points pairwise (n points, n / 2 segments).
//
// Drawing does not touch pixels: it fixes the segments and colours the renderer shows for the
// frame (DrawnSegments). 3D segments are in world space and are seen through the camera set with
// SetCamera3D (the renderer widens them to `lineWidth` pixels for it); 2D points are in the local
// space of the UI object that owns the line (UILine).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera;

enum class LineType { Continuous = 0, Discrete = 1 };

struct LineSegment {
  Vector3 start;
  Vector3 end;
  Color color;
};

class Polyline {
 public:
  // A 3D line over `points`; the list's unused capacity is filled with zero points, so a list
  // reserved for n points and left empty becomes n zero points.
  Polyline(std::string name, std::vector<Vector3> points, float width, LineType type = LineType::Continuous);
  // A 2D line over `points`, filled the same way.
  Polyline(std::string name, std::vector<Vector2> points, float width, LineType type = LineType::Continuous);
  ~Polyline();
  Polyline(const Polyline&) = delete;
  Polyline& operator=(const Polyline&) = delete;

  // Ends the line: it is no longer drawn or listed, and any further use is an error. `line` is
  // reset; a null or already destroyed line is left alone.
  static void Destroy(std::shared_ptr<Polyline>& line);
  bool destroyed() const { return destroyed_; }

  // The camera 3D lines are drawn for (none until set).
  static void SetCamera3D(Camera* camera);
  static Camera* camera3D();
  // Every live line, oldest first: what the renderer walks each frame.
  static std::vector<Polyline*> All();

  std::string name;
  float lineWidth = 1.0f;  // pixels
  int layer = 0;           // the layer the line is drawn on
  bool active = true;      // hidden lines keep their points and colours but draw nothing

  bool is2D() const { return is2D_; }
  LineType lineType() const { return type_; }
  // The point lists; only the one matching is2D() is in use. Writing points shows on the next
  // Draw (or the next frame with automatic drawing).
  std::vector<Vector3>& points3D();
  std::vector<Vector2>& points2D();
  int pointCount() const;
  int GetSegmentNumber() const;

  // New points are zero and new segments take the line's colour; fewer points drop the last ones.
  void Resize(int newCount);

  // The colour of the whole line, for every segment; later added segments take it too.
  void SetColor(const Color& color);
  // One colour per segment, exactly GetSegmentNumber() of them.
  void SetColors(const std::vector<Color>& colors);
  const std::vector<Color>& colors() const { return colors_; }
  const Color& color() const { return color_; }

  // Writes a Catmull-Rom spline through `controlPoints` into the line's first `segments` + 1
  // points (continuous lines; discrete lines take the same curve as segment pairs), the curve's
  // parameter spread evenly over the segments so that every control point lies on the line. A
  // looped spline closes back to its first control point.
  void MakeSpline(const std::vector<Vector3>& controlPoints, int segments, bool loop);
  void MakeSpline(const std::vector<Vector2>& controlPoints, int segments, bool loop);

  // Fixes the segments shown from now on from the current points and colours.
  void Draw();
  void Draw3DAuto();
  void StopDrawing3DAuto();
  bool drawsAuto() const { return auto_; }
  // The segments to show for this frame: those of the last Draw, or, with automatic drawing, of
  // the points as they are in this frame. Empty while hidden or never drawn.
  const std::vector<LineSegment>& DrawnSegments();
  // Times the segments were computed (explicit or automatic draws).
  int64_t drawCount() const { return drawCount_; }

 private:
  void Check() const;
  Vector3 PointAt(int i) const;
  template <class V>
  void Spline(const std::vector<V>& control, int segments, bool loop, std::vector<V>& out);

  bool is2D_ = false;
  LineType type_ = LineType::Continuous;
  std::vector<Vector3> points3_;
  std::vector<Vector2> points2_;
  std::vector<Color> colors_;
  Color color_ = Color::white();
  std::vector<LineSegment> drawn_;
  bool auto_ = false;
  bool destroyed_ = false;
  int64_t autoFrame_ = -1;
  int64_t drawCount_ = 0;
};

}  // namespace engine
