/*
 * Keeps each line as a point list with one colour per segment and turns it into a snapshot of
 * segments when asked. Constructors enter a line in a shared live list, and Destroy or the
 * destructor takes it out. Point edits stay unseen until Draw copies them into drawn_, which
 * DrawnSegments hands out. With automatic drawing, DrawnSegments calls Draw itself, once per
 * frame. colors_ must hold one entry per segment, because Draw indexes it by segment.
 */
#include "engine/lines/Polyline.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/loop/Time.h"
#include "engine/object/Ref.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {

// Never destroyed: a line held by a static may end after the statics of this file.
std::vector<Polyline*>& Live() {
  static auto* live = new std::vector<Polyline*>;
  return *live;
}

Ref<Camera>& Camera3D() {
  static Ref<Camera> camera;
  return camera;
}

// Relies on the caller's reserve() surviving the move into the member: a list with 3 points and
// room for 10 becomes 10 points, the last 7 zero.
template <class V>
void FillCapacity(std::vector<V>& points) {
  if (points.size() < points.capacity()) points.resize(points.capacity(), V{});
}

// Gives the curve between p1 and p2, with p0 and p3 only shaping the slopes. For plain numbers 0,
// 1, 2, 3 and t = 0.5 the t2 and t3 terms cancel and the result is (2 + 1) * 0.5 = 1.5.
template <class V>
V CatmullRom(const V& p0, const V& p1, const V& p2, const V& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return ((p1 * 2.0f) + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
         0.5f;
}

}  // namespace

Polyline::Polyline(std::string name_, std::vector<Vector3> points, float width, LineType type)
    : name(std::move(name_)), lineWidth(width), is2D_(false), type_(type), points3_(std::move(points)) {
  FillCapacity(points3_);
  // Runs after the fill above, since the segment count depends on the final number of points.
  colors_.assign(static_cast<size_t>(GetSegmentNumber()), color_);
  Live().push_back(this);
}

Polyline::Polyline(std::string name_, std::vector<Vector2> points, float width, LineType type)
    : name(std::move(name_)), lineWidth(width), is2D_(true), type_(type), points2_(std::move(points)) {
  FillCapacity(points2_);
  colors_.assign(static_cast<size_t>(GetSegmentNumber()), color_);
  Live().push_back(this);
}

Polyline::~Polyline() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Polyline::Destroy(std::shared_ptr<Polyline>& line) {
  if (line && !line->destroyed_) {
    // Other owners may still hold the line, so it is marked and unlisted now instead of waiting
    // for the destructor. From here on Check throws for them.
    line->destroyed_ = true;
    line->auto_ = false;
    line->drawn_.clear();
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), line.get()), live.end());
  }
  line.reset();
}

void Polyline::SetCamera3D(Camera* camera) { Camera3D() = camera; }
Camera* Polyline::camera3D() { return Camera3D().get(); }
// Returns a copy, so lines made or ended during the caller's loop do not disturb it. The pointers
// own nothing.
std::vector<Polyline*> Polyline::All() { return Live(); }

void Polyline::Check() const {
  if (destroyed_) throw std::logic_error("line '" + name + "' has been destroyed");
}

std::vector<Vector3>& Polyline::points3D() {
  Check();
  return points3_;
}

std::vector<Vector2>& Polyline::points2D() {
  Check();
  return points2_;
}

int Polyline::pointCount() const { return static_cast<int>(is2D_ ? points2_.size() : points3_.size()); }

int Polyline::GetSegmentNumber() const {
  const int n = pointCount();
  // Five points give 4 continuous segments but 2 discrete ones, the unpaired last point being
  // ignored. The max keeps an empty line at 0 instead of -1.
  return type_ == LineType::Continuous ? std::max(0, n - 1) : n / 2;
}

void Polyline::Resize(int newCount) {
  Check();
  if (newCount < 0) throw std::invalid_argument("Resize: a line cannot have " + std::to_string(newCount) + " points");
  if (is2D_)
    points2_.resize(static_cast<size_t>(newCount));
  else
    points3_.resize(static_cast<size_t>(newCount));
  // Surviving segments keep their own colours; only added ones take color_.
  colors_.resize(static_cast<size_t>(GetSegmentNumber()), color_);
}

void Polyline::SetColor(const Color& color) {
  Check();
  color_ = color;
  colors_.assign(static_cast<size_t>(GetSegmentNumber()), color);
}

void Polyline::SetColors(const std::vector<Color>& colors) {
  Check();
  if (static_cast<int>(colors.size()) != GetSegmentNumber())
    throw std::invalid_argument("SetColors: " + std::to_string(colors.size()) + " colours for a line of " +
                                std::to_string(GetSegmentNumber()) + " segments");
  // color_ stays as it was, so segments added later by Resize take the last SetColor colour, not
  // one of these.
  colors_ = colors;
}

template <class V>
void Polyline::Spline(const std::vector<V>& control, int segments, bool loop, std::vector<V>& out) {
  // control must be a different list from out, because points are written while control is still
  // being read. Points of out beyond those needed keep their values.
  Check();
  const int n = static_cast<int>(control.size());
  if (n < 2) throw std::invalid_argument("MakeSpline needs at least 2 points, got " + std::to_string(n));
  if (segments < 1) throw std::invalid_argument("MakeSpline needs at least 1 segment");
  const bool discrete = type_ == LineType::Discrete;
  // Ten segments need 11 points on a continuous line and 20 on a discrete one.
  const int needed = discrete ? segments * 2 : segments + 1;
  if (needed > static_cast<int>(out.size()))
    throw std::invalid_argument("MakeSpline: " + std::to_string(segments) + " segments need " + std::to_string(needed) +
                                " points, the line has " + std::to_string(out.size()));
  // Four control points have 3 spans when open and 4 when looped, the extra one leading back to
  // the first.
  const int spans = loop ? n : n - 1;
  auto at = [&](int i) -> const V& {
    // Neighbours outside the list wrap around on a loop (-1 becomes 3 for n = 4). On an open curve
    // they repeat the end point.
    if (loop) return control[static_cast<size_t>(((i % n) + n) % n)];
    return control[static_cast<size_t>(std::clamp(i, 0, n - 1))];
  };
  auto curve = [&](int k) {
    // Integer arithmetic first, so every control point is met exactly.
    const long long scaled = static_cast<long long>(k) * spans;
    // With 3 spans and 9 segments, k = 3 gives scaled 9, span 1 and t 0, which is control point 1
    // itself. k = 4 gives scaled 12, span 1 and t = 3/9.
    int span = static_cast<int>(scaled / segments);
    float t = static_cast<float>(scaled % segments) / static_cast<float>(segments);
    // The final k lands one past the last span, so it becomes the end of that span: the last
    // control point, or the first on a loop.
    if (span >= spans) {
      span = spans - 1;
      t = 1.0f;
    }
    if (t == 0.0f) return at(span);
    if (t == 1.0f) return at(span + 1);
    return CatmullRom(at(span - 1), at(span), at(span + 1), at(span + 2), t);
  };
  if (discrete) {
    for (int k = 0; k < segments; ++k) {
      out[static_cast<size_t>(2 * k)] = curve(k);
      // Each inner curve point is stored twice, as the end of one pair and the start of the next,
      // so the separate segments meet.
      out[static_cast<size_t>(2 * k + 1)] = curve(k + 1);
    }
  } else {
    for (int k = 0; k <= segments; ++k) out[static_cast<size_t>(k)] = curve(k);
  }
}

void Polyline::MakeSpline(const std::vector<Vector3>& controlPoints, int segments, bool loop) {
  if (is2D_) throw std::invalid_argument("MakeSpline: 3D points for the 2D line '" + name + "'");
  Spline(controlPoints, segments, loop, points3_);
}

void Polyline::MakeSpline(const std::vector<Vector2>& controlPoints, int segments, bool loop) {
  if (!is2D_) throw std::invalid_argument("MakeSpline: 2D points for the 3D line '" + name + "'");
  Spline(controlPoints, segments, loop, points2_);
}

// Does no range check; Draw's segment count keeps both indices within the list. 2D points get z =
// 0 so both kinds share LineSegment.
Vector3 Polyline::PointAt(int i) const {
  if (is2D_) {
    const Vector2& p = points2_[static_cast<size_t>(i)];
    return {p.x, p.y, 0.0f};
  }
  return points3_[static_cast<size_t>(i)];
}

void Polyline::Draw() {
  Check();
  ++drawCount_;
  drawn_.clear();
  const int segments = GetSegmentNumber();
  drawn_.reserve(static_cast<size_t>(segments));
  for (int s = 0; s < segments; ++s) {
    const int a = type_ == LineType::Continuous ? s : 2 * s;
    drawn_.push_back({PointAt(a), PointAt(a + 1), colors_[static_cast<size_t>(s)]});
  }
}

void Polyline::Draw3DAuto() {
  Check();
  auto_ = true;
  // Forgetting the last drawn frame makes the next DrawnSegments call compute afresh, even if this
  // frame was already drawn.
  autoFrame_ = -1;
}

void Polyline::StopDrawing3DAuto() {
  Check();
  // drawn_ is kept, so the last segments stay visible until Draw or Destroy.
  auto_ = false;
}

const std::vector<LineSegment>& Polyline::DrawnSegments() {
  static const std::vector<LineSegment> none;
  if (destroyed_ || !active) return none;
  // Several readers in one frame share a single computation. An explicit Draw does not set
  // autoFrame_, so it does not replace the automatic one. Hidden lines return earlier and cost
  // nothing.
  if (auto_ && autoFrame_ != Time::frameCount()) {
    autoFrame_ = Time::frameCount();
    Draw();
  }
  return drawn_;
}

}  // namespace engine
