// Lines as scripts see them: Polyline (3D and 2D lines), LineSegment, the enum LineType and the UI
// line object UILine.
//
//   local line = Polyline.Make3D('orbit', 201, 3)
//   line:SetColors(colors)            -- one per segment
//   line:Draw3DAuto()                 -- redrawn from its points every frame
//   Polyline.Destroy(line)
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/lines/Polyline.h"
#include "engine/lines/UILine.h"
#include "engine/render/Camera.h"
#include "script/Lua.h"

namespace script {

namespace detail {

// The control points of MakeSpline: a list of Vector3 or of Vector2, told apart by its elements,
// so one form serves 3D and 2D lines.
struct SplinePoints {
  // Filled when is2D is false; From fills one of the two lists and leaves the other empty.
  std::vector<engine::Vector3> points3D;
  std::vector<engine::Vector2> points2D;
  // Decides which list Push and the MakeSpline binding read.
  bool is2D = false;
};

}  // namespace detail

// Lets the MakeSpline binding take a single table argument: the choice between 3D and 2D is made
// here, while the argument is converted, and travels with the points as is2D.
template <>
struct Convert<detail::SplinePoints> {
  static void Push(lua_State* L, const detail::SplinePoints& points) {
    if (points.is2D)
      Convert<std::vector<engine::Vector2>>::Push(L, points.points2D);
    else
      Convert<std::vector<engine::Vector3>>::Push(L, points.points3D);
  }
  // The first element alone decides the kind; the whole table is then converted as a list of that
  // type. Push is the reverse and writes the list that is2D names.
  static detail::SplinePoints From(lua_State* L, int index) {
    // Has to come before the raw read below, because lua_rawgeti may only be used on a table.
    if (lua_type(L, index) != LUA_TTABLE) throw detail::ArgError{index, "table"};
    detail::SplinePoints out;
    // Lua lists start at 1. The raw read runs no metamethod.
    lua_rawgeti(L, index, 1);
    out.is2D = Convert<engine::Vector2>::Is(L, -1) != kNoMatch;
    // Restores the stack height, so that a negative index still names the table when it is
    // converted below.
    lua_pop(L, 1);
    if (out.is2D)
      out.points2D = Convert<std::vector<engine::Vector2>>::From(L, index);
    else
      out.points3D = Convert<std::vector<engine::Vector3>>::From(L, index);
    return out;
  }
  // Any table counts as an exact match, whatever it holds; the elements are first looked at in
  // From.
  static int Is(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE ? kExact : kNoMatch; }
};

namespace detail {

namespace {

// Checks the sign before the cast, since a negative int would wrap to a huge size: -1 would become
// 18446744073709551615 with a 64-bit size_t. Zero is let through and gives an empty list.
size_t Count(int count) {
  if (count < 0) throw Error("Polyline: a line cannot have " + std::to_string(count) + " points");
  return static_cast<size_t>(count);
}

}  // namespace

// Several functions given under one name are its overloads, and std::optional parameters are those
// a script may leave out.
void RegisterLines(State& s) {
  using engine::LineSegment;
  using engine::LineType;
  using engine::Polyline;
  using engine::UILine;
  using engine::Vector2;
  using engine::Vector3;

  Enum<LineType>(s, "LineType", {{"Continuous", LineType::Continuous}, {"Discrete", LineType::Discrete}});
  Class<LineSegment>(s, "LineSegment")
      .Field("start", &LineSegment::start)
      .Field("end", &LineSegment::end)
      .Field("color", &LineSegment::color);

  using P = std::shared_ptr<Polyline>;
  // Lines are made as shared pointers, so a script and a UILine can hold the same line.
  Class<Polyline>(s, "Polyline")
      // A 3D line over a list of points; Make3D and Make2D take a list or a count of zero points.
      .Constructor([](const std::string& name, std::vector<Vector3> points, float width, std::optional<LineType> type) {
        return std::make_shared<Polyline>(name, std::move(points), width, type.value_or(LineType::Continuous));
      })
      .StaticMethod("Make3D",
                    [](const std::string& name, int count, float width, std::optional<LineType> type) {
                      // A count of 201 gives 201 zero points, which makes 200 segments for a
                      // continuous line and 100 for a discrete one.
                      return std::make_shared<Polyline>(name, std::vector<Vector3>(Count(count)), width,
                                                        type.value_or(LineType::Continuous));
                    },
                    [](const std::string& name, std::vector<Vector3> points, float width, std::optional<LineType> type) {
                      return std::make_shared<Polyline>(name, std::move(points), width, type.value_or(LineType::Continuous));
                    })
      .StaticMethod("Make2D",
                    [](const std::string& name, int count, float width, std::optional<LineType> type) {
                      // The vector's element type is what selects the 2D constructor; the rest
                      // matches Make3D.
                      return std::make_shared<Polyline>(name, std::vector<Vector2>(Count(count)), width,
                                                        type.value_or(LineType::Continuous));
                    },
                    [](const std::string& name, std::vector<Vector2> points, float width, std::optional<LineType> type) {
                      return std::make_shared<Polyline>(name, std::move(points), width, type.value_or(LineType::Continuous));
                    })
      .StaticMethod("Destroy", [](P line) { Polyline::Destroy(line); })
      .StaticMethod("SetCamera3D", [](engine::Camera* camera) { Polyline::SetCamera3D(camera); })
      .StaticProperty("camera3D", [] { return Polyline::camera3D(); })
      .Field("name", &Polyline::name)
      .Field("lineWidth", &Polyline::lineWidth)
      .Field("layer", &Polyline::layer)
      .Field("active", &Polyline::active)
      .Property("is2D", &Polyline::is2D)
      .Property("lineType", &Polyline::lineType)
      .Property("destroyed", &Polyline::destroyed)
      .Property("drawsAuto", &Polyline::drawsAuto)
      .Property("drawCount", &Polyline::drawCount)
      .Property("pointCount", &Polyline::pointCount)
      .Property("points3D", [](Polyline& l) { return l.points3D(); },
                [](Polyline& l, std::vector<Vector3> points) {
                  // Tested before anything is written, so a refused assignment leaves the line as
                  // it was. The getter returns its list by value, so a script changes a copy and
                  // has to assign it back through this setter.
                  if (l.is2D()) throw Error("Polyline.points3D: '" + l.name + "' is a 2D line");
                  l.points3D() = std::move(points);
                  // The list already has its new size here, so Resize is asked for the count just
                  // stored. Going from 3 points to 5 takes a continuous line from 2 segments to 4,
                  // and the added segments take the line's colour.
                  l.Resize(static_cast<int>(l.points3D().size()));
                })
      .Property("points2D", [](Polyline& l) { return l.points2D(); },
                [](Polyline& l, std::vector<Vector2> points) {
                  // The mirror of the points3D setter: each setter accepts lines of its own kind
                  // only.
                  if (!l.is2D()) throw Error("Polyline.points2D: '" + l.name + "' is a 3D line");
                  l.points2D() = std::move(points);
                  l.Resize(static_cast<int>(l.points2D().size()));
                })
      .Property("colors", [](const Polyline& l) { return l.colors(); })
      .Property("color", [](const Polyline& l) { return l.color(); })
      .Method("GetSegmentNumber", &Polyline::GetSegmentNumber)
      .Method("Resize", &Polyline::Resize)
      .Method("SetColor", &Polyline::SetColor)
      .Method("SetColors", &Polyline::SetColors)
      .Method("MakeSpline",
              [](Polyline& l, const SplinePoints& points, int segments, std::optional<bool> loop) {
                // The flag set during conversion picks the overload; a loop argument left out
                // means an open curve.
                if (points.is2D)
                  l.MakeSpline(points.points2D, segments, loop.value_or(false));
                else
                  l.MakeSpline(points.points3D, segments, loop.value_or(false));
              })
      .Method("Draw", &Polyline::Draw)
      .Method("Draw3DAuto", &Polyline::Draw3DAuto)
      .Method("StopDrawing3DAuto", &Polyline::StopDrawing3DAuto)
      .Method("DrawnSegments", [](Polyline& l) { return l.DrawnSegments(); });

  // The fields are the configuration that sharedLine reads when it first makes the line, so a
  // script sets them before it first reads `line`. That property hands out the component's own
  // shared pointer, not a copy of the line.
  Class<UILine>(s, "UILine")
      .Base<engine::Graphic>()
      .Field("lineWidth", &UILine::lineWidth)
      .Field("pointCount", &UILine::pointCount)
      .Field("lineType", &UILine::lineType)
      .Property("line", [](UILine& u) { return u.sharedLine(); })
      .Method("CanvasSegments", &UILine::CanvasSegments);
}

}  // namespace detail
}  // namespace script
