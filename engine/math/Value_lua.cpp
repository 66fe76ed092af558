// The engine's value types as scripts see them: vectors, quaternions, colours, rectangles and
// Mathf (date-times and spans: engine/time/DateTime_lua.cpp). Values are copied in and out (value semantics); `v.x = 5` changes the
// userdata `v` itself.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "script/Lua.h"

namespace script::detail {

using engine::Color;
using engine::Quaternion;
using engine::Rect;
using engine::Vector2;
using engine::Vector2Int;
using engine::Vector3;
using engine::Vector4;

namespace {

// Backs the ToString method of the bound types that can print with a chosen number of decimals. V
// needs both ToString() and ToString(int). Vector2Int has no decimals to choose, so its binding
// calls ToString() directly. The ToString operators bypass this helper as well, because they have
// no argument to carry a count.
template <class V>
std::string Text(const V& v, std::optional<int> decimals) {
  // The test asks whether a count was given, not whether it is non-zero: ToString(0) still reaches
  // the int overload, and only a missing argument falls back to the type's default format.
  return decimals ? v.ToString(*decimals) : v.ToString();
}

// Two styles of binding are mixed here for a reason. A plain &Vector2::Name works only while that
// name has a single overload. Where a name has several, as Scale does with its in-place and
// two-argument forms, a lambda picks one by the way it calls it. Adding a C++ overload to a name
// bound by address therefore means turning its line into lambdas too.
void BindVector2(State& s) {
  // Multiplication needs three forms because Lua hands operands over in source order: v * 2
  // arrives as vector then number, 2 * v as number then vector, and a * b as two vectors
  // multiplied component by component. Division has no number-first form, so 2 / v is not offered.
  // kEpsilon is a constant rather than a function, hence the small getter around it.
  Class<Vector2>(s, "Vector2")
      .Constructor(Ctor<Vector2>(), Ctor<Vector2, float, float>())
      .Field("x", &Vector2::x)
      .Field("y", &Vector2::y)
      .Property("magnitude", &Vector2::magnitude)
      .Property("sqrMagnitude", &Vector2::sqrMagnitude)
      .Property("normalized", &Vector2::normalized)
      .Method("Normalize", [](Vector2& v) { v.Normalize(); })
      .Method("Set", &Vector2::Set)
      .Method("Scale", [](Vector2& v, const Vector2& scale) { v.Scale(scale); })
      .Method("ToString", [](const Vector2& v, std::optional<int> decimals) { return Text(v, decimals); })
      .StaticProperty("zero", &Vector2::zero)
      .StaticProperty("one", &Vector2::one)
      .StaticProperty("up", &Vector2::up)
      .StaticProperty("down", &Vector2::down)
      .StaticProperty("left", &Vector2::left)
      .StaticProperty("right", &Vector2::right)
      .StaticProperty("positiveInfinity", &Vector2::positiveInfinity)
      .StaticProperty("negativeInfinity", &Vector2::negativeInfinity)
      .StaticProperty("kEpsilon", [] { return Vector2::kEpsilon; })
      .StaticMethod("Dot", &Vector2::Dot)
      .StaticMethod("Distance", &Vector2::Distance)
      .StaticMethod("SqrMagnitude", &Vector2::SqrMagnitude)
      .StaticMethod("Lerp", &Vector2::Lerp)
      .StaticMethod("LerpUnclamped", &Vector2::LerpUnclamped)
      .StaticMethod("Scale", [](const Vector2& a, const Vector2& b) { return Vector2::Scale(a, b); })
      .StaticMethod("Min", &Vector2::Min)
      .StaticMethod("Max", &Vector2::Max)
      .StaticMethod("Perpendicular", &Vector2::Perpendicular)
      .StaticMethod("Reflect", &Vector2::Reflect)
      .StaticMethod("ClampMagnitude", &Vector2::ClampMagnitude)
      .StaticMethod("MoveTowards", &Vector2::MoveTowards)
      .StaticMethod("Angle", &Vector2::Angle)
      .StaticMethod("SignedAngle", &Vector2::SignedAngle)
      .StaticMethod("SmoothDamp",
                    [](const Vector2& current, const Vector2& target, Vector2 velocity, float smoothTime,
                       std::optional<float> maxSpeed, std::optional<float> deltaTime) {
                      // The lambda takes velocity by value, so the call updates this local copy
                      // and the script's own vector stays as it was. Leaving out maxSpeed means no
                      // speed limit. Leaving out deltaTime means a fixed step of 0.02, not the
                      // real frame time, so a script that runs once per frame should pass its own
                      // step.
                      const Vector2 result =
                          Vector2::SmoothDamp(current, target, velocity, smoothTime,
                                              maxSpeed.value_or(engine::Mathf::Infinity), deltaTime.value_or(0.02f));
                      // Velocity is read here after the call has updated it. A script must keep
                      // this second value and pass it to the next call; starting again from the
                      // old velocity would lose the spring's momentum.
                      return std::tuple(result, velocity);
                    })
      .Operator(Op::Add, [](const Vector2& a, const Vector2& b) { return a + b; })
      .Operator(Op::Sub, [](const Vector2& a, const Vector2& b) { return a - b; })
      .Operator(Op::Mul, [](const Vector2& v, float d) { return v * d; }, [](float d, const Vector2& v) { return d * v; },
                [](const Vector2& a, const Vector2& b) { return a * b; })
      .Operator(Op::Div, [](const Vector2& v, float d) { return v / d; },
                [](const Vector2& a, const Vector2& b) { return a / b; })
      .Operator(Op::Unm, [](const Vector2& v) { return -v; })
      .Operator(Op::Eq, [](const Vector2& a, const Vector2& b) { return a == b; })
      .Operator(Op::ToString, [](const Vector2& v) { return v.ToString(); });
}

// Takes whole-number components, so the set is smaller than Vector2's: normalized, Lerp and
// SmoothDamp, whose results are fractional in general, are not bound. Set and Clamp are instance
// methods that work on the script's own vector.
void BindVector2Int(State& s) {
  // Scalars in the operators are int, matching the components. As with Vector2, multiplication is
  // listed for both operand orders and for two vectors, while division accepts only a vector
  // divided by a number.
  Class<Vector2Int>(s, "Vector2Int")
      .Constructor(Ctor<Vector2Int>(), Ctor<Vector2Int, int, int>())
      .Field("x", &Vector2Int::x)
      .Field("y", &Vector2Int::y)
      .Property("magnitude", &Vector2Int::magnitude)
      .Property("sqrMagnitude", &Vector2Int::sqrMagnitude)
      .Method("Set", &Vector2Int::Set)
      .Method("Clamp", &Vector2Int::Clamp)
      .Method("ToString", [](const Vector2Int& v) { return v.ToString(); })
      .StaticProperty("zero", &Vector2Int::zero)
      .StaticProperty("one", &Vector2Int::one)
      .StaticProperty("up", &Vector2Int::up)
      .StaticProperty("down", &Vector2Int::down)
      .StaticProperty("left", &Vector2Int::left)
      .StaticProperty("right", &Vector2Int::right)
      .StaticMethod("Distance", &Vector2Int::Distance)
      .StaticMethod("Min", &Vector2Int::Min)
      .StaticMethod("Max", &Vector2Int::Max)
      .StaticMethod("Scale", &Vector2Int::Scale)
      .StaticMethod("FloorToInt", &Vector2Int::FloorToInt)
      .StaticMethod("CeilToInt", &Vector2Int::CeilToInt)
      .StaticMethod("RoundToInt", &Vector2Int::RoundToInt)
      .Operator(Op::Add, [](const Vector2Int& a, const Vector2Int& b) { return a + b; })
      .Operator(Op::Sub, [](const Vector2Int& a, const Vector2Int& b) { return a - b; })
      .Operator(Op::Mul, [](const Vector2Int& v, int d) { return v * d; }, [](int d, const Vector2Int& v) { return d * v; },
                [](const Vector2Int& a, const Vector2Int& b) { return a * b; })
      .Operator(Op::Div, [](const Vector2Int& v, int d) {
        // Integer division by zero is undefined in C++ and can end the whole process, so it has to
        // be stopped before the operator runs. The float vectors need no such test, since float
        // division by zero gives infinity or NaN instead.
        if (d == 0) throw Error("Vector2Int division by zero");
        return v / d;
      })
      .Operator(Op::Unm, [](const Vector2Int& v) { return -v; })
      .Operator(Op::Eq, [](const Vector2Int& a, const Vector2Int& b) { return a == b; })
      .Operator(Op::ToString, [](const Vector2Int& v) { return v.ToString(); });
}

// Normalize and Scale each exist twice in Vector3, as a member that changes the vector and as a
// static that returns a new one. Scripts see both under one name: v:Normalize() turns (3, 0, 4)
// into (0.6, 0, 0.8) in place, while Vector3.Normalize(v) leaves v alone. Either way a vector no
// longer than 1e-5 becomes zero, so callers need no check against dividing by zero.
void BindVector3(State& s) {
  // Two numbers build a vector with z = 0. Equality is approximate: the squared distance must be
  // below 1e-10, so (0, 0, 0) equals (0.000001, 0, 0), whose squared distance is about 1e-12, but
  // not (0.0001, 0, 0) at about 1e-8. Such an equality is not transitive, so scripts should not
  // sort or group vectors by it. Unlike Vector2, two vectors cannot be multiplied with *; Scale
  // does that.
  Class<Vector3>(s, "Vector3")
      .Constructor(Ctor<Vector3>(), Ctor<Vector3, float, float>(), Ctor<Vector3, float, float, float>())
      .Field("x", &Vector3::x)
      .Field("y", &Vector3::y)
      .Field("z", &Vector3::z)
      .Property("magnitude", &Vector3::magnitude)
      .Property("sqrMagnitude", &Vector3::sqrMagnitude)
      .Property("normalized", &Vector3::normalized)
      .Method("Normalize", [](Vector3& v) { v.Normalize(); })
      .Method("Set", &Vector3::Set)
      .Method("Scale", [](Vector3& v, const Vector3& scale) { v.Scale(scale); })
      .Method("ToString", [](const Vector3& v, std::optional<int> decimals) { return Text(v, decimals); })
      .StaticProperty("zero", &Vector3::zero)
      .StaticProperty("one", &Vector3::one)
      .StaticProperty("up", &Vector3::up)
      .StaticProperty("down", &Vector3::down)
      .StaticProperty("left", &Vector3::left)
      .StaticProperty("right", &Vector3::right)
      .StaticProperty("forward", &Vector3::forward)
      .StaticProperty("back", &Vector3::back)
      .StaticProperty("positiveInfinity", &Vector3::positiveInfinity)
      .StaticProperty("negativeInfinity", &Vector3::negativeInfinity)
      .StaticProperty("kEpsilon", [] { return Vector3::kEpsilon; })
      .StaticMethod("Dot", &Vector3::Dot)
      .StaticMethod("Cross", &Vector3::Cross)
      .StaticMethod("Distance", &Vector3::Distance)
      .StaticMethod("Magnitude", &Vector3::Magnitude)
      .StaticMethod("SqrMagnitude", &Vector3::SqrMagnitude)
      .StaticMethod("Normalize", [](const Vector3& v) { return v.normalized(); })
      .StaticMethod("Lerp", &Vector3::Lerp)
      .StaticMethod("LerpUnclamped", &Vector3::LerpUnclamped)
      .StaticMethod("Slerp", &Vector3::Slerp)
      .StaticMethod("SlerpUnclamped", &Vector3::SlerpUnclamped)
      .StaticMethod("Scale", [](const Vector3& a, const Vector3& b) { return Vector3::Scale(a, b); })
      .StaticMethod("Min", &Vector3::Min)
      .StaticMethod("Max", &Vector3::Max)
      .StaticMethod("Reflect", &Vector3::Reflect)
      .StaticMethod("Project", &Vector3::Project)
      .StaticMethod("ProjectOnPlane", &Vector3::ProjectOnPlane)
      .StaticMethod("ClampMagnitude", &Vector3::ClampMagnitude)
      .StaticMethod("MoveTowards", &Vector3::MoveTowards)
      .StaticMethod("RotateTowards", &Vector3::RotateTowards)
      .StaticMethod("Angle", &Vector3::Angle)
      .StaticMethod("SignedAngle", &Vector3::SignedAngle)
      .StaticMethod("SmoothDamp",
                    [](const Vector3& current, const Vector3& target, Vector3 velocity, float smoothTime,
                       std::optional<float> maxSpeed, std::optional<float> deltaTime) {
                      // Worked step with the default limit and step: from (0, 0, 0) to (10, 0, 0),
                      // at rest, with smoothTime 0.5. Omega is 4, omega times the step is 0.08 and
                      // decay is about 0.9232. The result is x of about 0.029 and a velocity of
                      // about 2.95. A deltaTime of zero or less returns current and leaves
                      // velocity unchanged, so a paused game keeps its motion.
                      const Vector3 result =
                          Vector3::SmoothDamp(current, target, velocity, smoothTime,
                                              maxSpeed.value_or(engine::Mathf::Infinity), deltaTime.value_or(0.02f));
                      // The C++ function reports the new velocity through a reference, which a
                      // script cannot supply, so it travels back beside the position.
                      return std::tuple(result, velocity);
                    })
      .StaticMethod("OrthoNormalize", [](Vector3 normal, Vector3 tangent) {
        // Both parameters are copies because the call overwrites them through references. The
        // vectors the script passed in keep their values.
        Vector3::OrthoNormalize(normal, tangent);
        // The order matches the parameters: normal first, then tangent. The normal is returned too
        // because it may have been rescaled to unit length.
        return std::tuple(normal, tangent);
      })
      .Operator(Op::Add, [](const Vector3& a, const Vector3& b) { return a + b; })
      .Operator(Op::Sub, [](const Vector3& a, const Vector3& b) { return a - b; })
      .Operator(Op::Mul, [](const Vector3& v, float d) { return v * d; }, [](float d, const Vector3& v) { return d * v; })
      .Operator(Op::Div, [](const Vector3& v, float d) { return v / d; })
      .Operator(Op::Unm, [](const Vector3& v) { return -v; })
      .Operator(Op::Eq, [](const Vector3& a, const Vector3& b) { return a == b; })
      .Operator(Op::ToString, [](const Vector3& v) { return v.ToString(); });
}

// Vector4 offers no angle, rotation or SmoothDamp functions. Scale is bound only as a static
// function, so there is no in-place v:Scale(s) as on Vector2 and Vector3.
void BindVector4(State& s) {
  // The shorter constructors leave the remaining components to Vector4's own C++ constructors;
  // nothing is filled in here. Multiplication covers a number on either side, but two vectors go
  // through Scale.
  Class<Vector4>(s, "Vector4")
      .Constructor(Ctor<Vector4>(), Ctor<Vector4, float, float>(), Ctor<Vector4, float, float, float>(),
                   Ctor<Vector4, float, float, float, float>())
      .Field("x", &Vector4::x)
      .Field("y", &Vector4::y)
      .Field("z", &Vector4::z)
      .Field("w", &Vector4::w)
      .Property("magnitude", &Vector4::magnitude)
      .Property("sqrMagnitude", &Vector4::sqrMagnitude)
      .Property("normalized", &Vector4::normalized)
      .Method("Normalize", [](Vector4& v) { v.Normalize(); })
      .Method("Set", &Vector4::Set)
      .Method("ToString", [](const Vector4& v, std::optional<int> decimals) { return Text(v, decimals); })
      .StaticProperty("zero", &Vector4::zero)
      .StaticProperty("one", &Vector4::one)
      .StaticMethod("Dot", &Vector4::Dot)
      .StaticMethod("Distance", &Vector4::Distance)
      .StaticMethod("Lerp", &Vector4::Lerp)
      .StaticMethod("LerpUnclamped", &Vector4::LerpUnclamped)
      .StaticMethod("Scale", &Vector4::Scale)
      .StaticMethod("Min", &Vector4::Min)
      .StaticMethod("Max", &Vector4::Max)
      .StaticMethod("MoveTowards", &Vector4::MoveTowards)
      .Operator(Op::Add, [](const Vector4& a, const Vector4& b) { return a + b; })
      .Operator(Op::Sub, [](const Vector4& a, const Vector4& b) { return a - b; })
      .Operator(Op::Mul, [](const Vector4& v, float d) { return v * d; }, [](float d, const Vector4& v) { return d * v; })
      .Operator(Op::Div, [](const Vector4& v, float d) { return v / d; })
      .Operator(Op::Unm, [](const Vector4& v) { return -v; })
      .Operator(Op::Eq, [](const Vector4& a, const Vector4& b) { return a == b; })
      .Operator(Op::ToString, [](const Vector4& v) { return v.ToString(); });
}

// The class mixes methods that change the quaternion they are called on, such as Set, Normalize
// and SetLookRotation, with statics that hand back a new one. LookRotation and SetLookRotation are
// such a pair, as are FromToRotation and SetFromToRotation.
void BindQuaternion(State& s) {
  // eulerAngles has a getter and a setter, and the getter hands out a copy. Writing
  // q.eulerAngles.y = 90 changes only that copy; a script has to read the angles, edit them and
  // assign the whole vector back. normalized has no setter. Multiplication takes a quaternion on
  // the left and either a quaternion or a Vector3 on the right, so v * q is not available.
  Class<Quaternion>(s, "Quaternion")
      .Constructor(Ctor<Quaternion>(), Ctor<Quaternion, float, float, float, float>())
      .Field("x", &Quaternion::x)
      .Field("y", &Quaternion::y)
      .Field("z", &Quaternion::z)
      .Field("w", &Quaternion::w)
      .Property("eulerAngles", &Quaternion::eulerAngles, &Quaternion::SetEulerAngles)
      .Property("normalized", &Quaternion::normalized)
      .Method("Set", &Quaternion::Set)
      .Method("Normalize", [](Quaternion& q) { q.Normalize(); })
      .Method("SetLookRotation", [](Quaternion& q, const Vector3& view, std::optional<Vector3> up) {
        // Without an up argument the world's up axis, (0, 1, 0), is used.
        q.SetLookRotation(view, up.value_or(Vector3::up()));
      })
      .Method("SetFromToRotation", &Quaternion::SetFromToRotation)
      .Method("ToAngleAxis", [](const Quaternion& q) {
        // The C++ method writes its results through references, so locals stand in for them. The
        // quaternion itself is const here and stays unchanged.
        float angle = 0.0f;
        Vector3 axis;
        q.ToAngleAxis(angle, axis);
        // Angle comes first and axis second, the same order as the C++ parameters.
        return std::tuple(angle, axis);
      })
      .Method("ToString", [](const Quaternion& q, std::optional<int> decimals) { return Text(q, decimals); })
      .StaticProperty("identity", &Quaternion::identity)
      .StaticProperty("kEpsilon", [] { return Quaternion::kEpsilon; })
      .StaticMethod("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); },
                    [](const Vector3& euler) { return Quaternion::Euler(euler); })
      .StaticMethod("AngleAxis", &Quaternion::AngleAxis)
      .StaticMethod("LookRotation", [](const Vector3& forward, std::optional<Vector3> up) {
        // This default must stay the same as the one in SetLookRotation, or the static and
        // in-place forms would disagree when a script leaves out up.
        return Quaternion::LookRotation(forward, up.value_or(Vector3::up()));
      })
      .StaticMethod("FromToRotation", &Quaternion::FromToRotation)
      .StaticMethod("Inverse", &Quaternion::Inverse)
      .StaticMethod("Angle", &Quaternion::Angle)
      .StaticMethod("Dot", &Quaternion::Dot)
      .StaticMethod("Slerp", &Quaternion::Slerp)
      .StaticMethod("SlerpUnclamped", &Quaternion::SlerpUnclamped)
      .StaticMethod("Lerp", &Quaternion::Lerp)
      .StaticMethod("LerpUnclamped", &Quaternion::LerpUnclamped)
      .StaticMethod("RotateTowards", &Quaternion::RotateTowards)
      .StaticMethod("Normalize", [](const Quaternion& q) { return q.normalized(); })
      .Operator(Op::Mul, [](const Quaternion& a, const Quaternion& b) { return a * b; },
                [](const Quaternion& q, const Vector3& v) { return q * v; })
      .Operator(Op::Eq, [](const Quaternion& a, const Quaternion& b) { return a == b; })
      .Operator(Op::ToString, [](const Quaternion& q) { return q.ToString(); });
}

// Colours are read and written as four float fields. The properties after them have getters only,
// so a script cannot assign to c.linear or c.grayscale. The American and British spellings gray
// and grey are both bound.
void BindColor(State& s) {
  // With three numbers the alpha is whatever Color's own constructor chooses. Multiplication
  // accepts two colours or a colour and a number in either order; division accepts only a number
  // on the right, and there is no negation.
  Class<Color>(s, "Color")
      .Constructor(Ctor<Color>(), Ctor<Color, float, float, float>(), Ctor<Color, float, float, float, float>())
      .Field("r", &Color::r)
      .Field("g", &Color::g)
      .Field("b", &Color::b)
      .Field("a", &Color::a)
      .Property("grayscale", &Color::grayscale)
      .Property("maxColorComponent", &Color::maxColorComponent)
      .Property("linear", &Color::linear)
      .Property("gamma", &Color::gamma)
      .Method("ToString", [](const Color& c, std::optional<int> decimals) { return Text(c, decimals); })
      .StaticProperty("white", &Color::white)
      .StaticProperty("black", &Color::black)
      .StaticProperty("red", &Color::red)
      .StaticProperty("green", &Color::green)
      .StaticProperty("blue", &Color::blue)
      .StaticProperty("yellow", &Color::yellow)
      .StaticProperty("cyan", &Color::cyan)
      .StaticProperty("magenta", &Color::magenta)
      .StaticProperty("gray", &Color::gray)
      .StaticProperty("grey", &Color::grey)
      .StaticProperty("clear", &Color::clear)
      .StaticMethod("Lerp", &Color::Lerp)
      .StaticMethod("LerpUnclamped", &Color::LerpUnclamped)
      .StaticMethod("HSVToRGB", [](float h, float s, float v, std::optional<bool> hdr) {
        // A missing hdr counts as true. An explicit false is kept, because value_or looks at
        // whether a value was given and not at what it is.
        return Color::HSVToRGB(h, s, v, hdr.value_or(true));
      })
      .StaticMethod("RGBToHSV", [](const Color& rgb) {
        // These three locals receive the results that C++ returns through references.
        float h = 0.0f, sat = 0.0f, v = 0.0f;
        Color::RGBToHSV(rgb, h, sat, v);
        // Hue, saturation and value come back in the order HSVToRGB takes them, so they can be
        // passed straight on. Alpha is not among them: a script that converts a colour, changes
        // its hue and converts it back must copy the alpha over itself.
        return std::tuple(h, sat, v);
      })
      .Operator(Op::Add, [](const Color& a, const Color& b) { return a + b; })
      .Operator(Op::Sub, [](const Color& a, const Color& b) { return a - b; })
      .Operator(Op::Mul, [](const Color& a, const Color& b) { return a * b; }, [](const Color& c, float d) { return c * d; },
                [](float d, const Color& c) { return d * c; })
      .Operator(Op::Div, [](const Color& c, float d) { return c / d; })
      .Operator(Op::Eq, [](const Color& a, const Color& b) { return a == b; })
      .Operator(Op::ToString, [](const Color& c) { return c.ToString(); });
}

// x, y, width and height are the plain fields; the edges, corners, position, size and center are
// properties that go through Rect's getters and setters. The vector-valued ones are handed out as
// copies, so r.position.x = 5 does not move the rectangle, whereas r.x = 5 does.
void BindRect(State& s) {
  // The forms with allowInverse are separate lambdas instead of an optional flag, so a call
  // without it reaches the C++ overload that has no flag. For Contains the flag is offered only
  // with a Vector3 point; a script holding a Vector2 has to build a Vector3 first. The two
  // constructors with arguments differ in count, four numbers against two vectors.
  Class<Rect>(s, "Rect")
      .Constructor(Ctor<Rect>(), Ctor<Rect, float, float, float, float>(), Ctor<Rect, const Vector2&, const Vector2&>())
      .Field("x", &Rect::x)
      .Field("y", &Rect::y)
      .Field("width", &Rect::width)
      .Field("height", &Rect::height)
      .Property("xMin", &Rect::xMin, &Rect::SetXMin)
      .Property("yMin", &Rect::yMin, &Rect::SetYMin)
      .Property("xMax", &Rect::xMax, &Rect::SetXMax)
      .Property("yMax", &Rect::yMax, &Rect::SetYMax)
      .Property("position", &Rect::position, &Rect::SetPosition)
      .Property("size", &Rect::size, &Rect::SetSize)
      .Property("center", &Rect::center, &Rect::SetCenter)
      .Property("min", &Rect::min, &Rect::SetMin)
      .Property("max", &Rect::max, &Rect::SetMax)
      .Method("Set", &Rect::Set)
      .Method("Contains", [](const Rect& r, const Vector2& p) { return r.Contains(p); },
              [](const Rect& r, const Vector3& p) { return r.Contains(p); },
              [](const Rect& r, const Vector3& p, bool allowInverse) { return r.Contains(p, allowInverse); })
      .Method("Overlaps", [](const Rect& r, const Rect& other) { return r.Overlaps(other); },
              [](const Rect& r, const Rect& other, bool allowInverse) { return r.Overlaps(other, allowInverse); })
      .Method("ToString", [](const Rect& r, std::optional<int> decimals) { return Text(r, decimals); })
      .StaticProperty("zero", &Rect::zero)
      .StaticMethod("MinMaxRect", &Rect::MinMaxRect)
      .StaticMethod("NormalizedToPoint", &Rect::NormalizedToPoint)
      .StaticMethod("PointToNormalized", &Rect::PointToNormalized)
      .Operator(Op::Eq, [](const Rect& a, const Rect& b) { return a == b; })
      .Operator(Op::ToString, [](const Rect& r) { return r.ToString(); });
}

// Mathf has no constructor here, so scripts use it purely as a table of functions and constants.
// The integer forms of Abs, Min, Max and Clamp matter for large values: a float holds whole
// numbers exactly only up to 16777216, so Max(16777217, 1) through the float form would give
// 16777216. Constants are wrapped in getters with no setter beside them.
void BindMathf(State& s) {
  using engine::Mathf;
  // Integer and float forms where the engine has both: integers pick the integer form.
  Class<Mathf>(s, "Mathf")
      .StaticProperty("PI", [] { return Mathf::PI; })
      .StaticProperty("Deg2Rad", [] { return Mathf::Deg2Rad; })
      .StaticProperty("Rad2Deg", [] { return Mathf::Rad2Deg; })
      .StaticProperty("Infinity", [] { return Mathf::Infinity; })
      .StaticProperty("NegativeInfinity", [] { return Mathf::NegativeInfinity; })
      .StaticProperty("Epsilon", [] { return Mathf::Epsilon; })
      .StaticMethod("Sin", &Mathf::Sin)
      .StaticMethod("Cos", &Mathf::Cos)
      .StaticMethod("Tan", &Mathf::Tan)
      .StaticMethod("Asin", &Mathf::Asin)
      .StaticMethod("Acos", &Mathf::Acos)
      .StaticMethod("Atan", &Mathf::Atan)
      .StaticMethod("Atan2", &Mathf::Atan2)
      .StaticMethod("Sqrt", &Mathf::Sqrt)
      .StaticMethod("Pow", &Mathf::Pow)
      .StaticMethod("Exp", &Mathf::Exp)
      .StaticMethod("Log", [](float f) { return Mathf::Log(f); }, [](float f, float base) { return Mathf::Log(f, base); })
      .StaticMethod("Log10", &Mathf::Log10)
      .StaticMethod("Abs", [](int v) { return Mathf::Abs(v); }, [](float f) { return Mathf::Abs(f); })
      .StaticMethod("Min", [](int a, int b) { return Mathf::Min(a, b); }, [](float a, float b) { return Mathf::Min(a, b); })
      .StaticMethod("Max", [](int a, int b) { return Mathf::Max(a, b); }, [](float a, float b) { return Mathf::Max(a, b); })
      .StaticMethod("Sign", &Mathf::Sign)
      .StaticMethod("Floor", &Mathf::Floor)
      .StaticMethod("Ceil", &Mathf::Ceil)
      .StaticMethod("Round", &Mathf::Round)
      .StaticMethod("FloorToInt", &Mathf::FloorToInt)
      .StaticMethod("CeilToInt", &Mathf::CeilToInt)
      .StaticMethod("RoundToInt", &Mathf::RoundToInt)
      .StaticMethod("Clamp", [](int v, int lo, int hi) { return Mathf::Clamp(v, lo, hi); },
                    [](float v, float lo, float hi) { return Mathf::Clamp(v, lo, hi); })
      .StaticMethod("Clamp01", &Mathf::Clamp01)
      .StaticMethod("Lerp", &Mathf::Lerp)
      .StaticMethod("LerpUnclamped", &Mathf::LerpUnclamped)
      .StaticMethod("InverseLerp", &Mathf::InverseLerp)
      .StaticMethod("MoveTowards", &Mathf::MoveTowards)
      .StaticMethod("SmoothStep", &Mathf::SmoothStep)
      .StaticMethod("Approximately", &Mathf::Approximately)
      .StaticMethod("Repeat", &Mathf::Repeat)
      .StaticMethod("PingPong", &Mathf::PingPong)
      .StaticMethod("DeltaAngle", &Mathf::DeltaAngle)
      .StaticMethod("LerpAngle", &Mathf::LerpAngle)
      .StaticMethod("MoveTowardsAngle", &Mathf::MoveTowardsAngle)
      .StaticMethod("IsPowerOfTwo", &Mathf::IsPowerOfTwo)
      .StaticMethod("NextPowerOfTwo", &Mathf::NextPowerOfTwo)
      .StaticMethod("ClosestPowerOfTwo", &Mathf::ClosestPowerOfTwo)
      .StaticMethod("SmoothDamp", [](float current, float target, float velocity, float smoothTime,
                                     std::optional<float> maxSpeed, std::optional<float> deltaTime) {
        // Here velocity is a plain number, which Lua passes by value, so returning it is the only
        // way a script can learn the new one. The defaults match the vector versions: no speed
        // limit and a step of 0.02. Change them together, or the same motion would differ between
        // a number and a vector.
        const float result = Mathf::SmoothDamp(current, target, velocity, smoothTime,
                                               maxSpeed.value_or(Mathf::Infinity), deltaTime.value_or(0.02f));
        return std::tuple(result, velocity);
      });
}

}  // namespace

// The binders above have internal linkage, so this function is the only way in from other files. A
// new value type needs both its own binder and a call here; without the call, scripts would not
// see it. All the binders register into the same state.
void RegisterValueTypes(State& state) {
  BindMathf(state);
  BindVector2(state);
  BindVector2Int(state);
  BindVector3(state);
  BindVector4(state);
  // Quaternion's methods take and return Vector3, which has been registered by this point.
  BindQuaternion(state);
  BindColor(state);
  // Rect's constructor and Contains take Vector2 and Vector3, both registered above.
  BindRect(state);
}

}  // namespace script::detail
