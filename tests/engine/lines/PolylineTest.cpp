/*
 * Checks how line objects size and colour their point lists, build splines, become visible to the
 * renderer and end their lives. Segments and colours follow from the point count, so the early
 * tests fix that arithmetic before the later ones draw. DrawnSegments gives what the last draw
 * produced, which is why edits to points stay unseen until Draw is called again or automatic
 * drawing picks them up after a harness step. The UILine test repeats the path through a
 * component, where a copied item has its own line and its segments are placed by the transform
 * hierarchy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/lines/Polyline.h"
#include "engine/lines/UILine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "tests/support/Harness.h"

namespace {

using engine::Color;
using engine::LineType;
using engine::Polyline;
using engine::Vector2;
using engine::Vector3;

TEST(Polyline, EmptyListIsFilledToItsCapacityWithZeroPoints) {
  std::vector<Vector3> points;
  // The reserved capacity, not the size of zero, decides the point count. The vector has to be
  // moved into the constructor, because copying a vector need not carry its spare capacity along.
  points.reserve(201);
  Polyline line("orbit", std::move(points), 3.0f);
  ASSERT_EQ(line.pointCount(), 201);
  // A continuous line joins neighbouring points, so n points give n - 1 segments: 201 points, 200
  // segments and as many colours.
  EXPECT_EQ(line.GetSegmentNumber(), 200);
  EXPECT_EQ(line.points3D()[200], Vector3::zero());
  EXPECT_EQ(line.colors().size(), 200u);
  EXPECT_FALSE(line.is2D());

  std::vector<Vector2> pairs = {{1, 1}, {2, 2}, {3, 3}};
  // The list holds three points but has room for eight, so five are filled in behind the given
  // ones.
  pairs.reserve(8);
  Polyline discrete("ticks", std::move(pairs), 1.0f, LineType::Discrete);
  EXPECT_EQ(discrete.pointCount(), 8);
  // Discrete lines take their points in separate pairs, so 8 points make 8 / 2 = 4 segments
  // instead of 7.
  EXPECT_EQ(discrete.GetSegmentNumber(), 4);
  EXPECT_EQ(discrete.points2D()[2], Vector2(3, 3));  // given points stay in front
}

TEST(Polyline, ColoursPerSegmentAndResize) {
  Polyline line("l", std::vector<Vector3>(4), 1.0f);
  // Four points make three segments, and SetColors wants exactly one colour for each. A single
  // colour is refused, not spread over the line; SetColor does that.
  EXPECT_THROW(line.SetColors({Color::white()}), std::invalid_argument);
  line.SetColors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});
  line.points3D()[3] = {7, 8, 9};
  line.Resize(6);  // grows: points kept, new segments take the line's colour
  ASSERT_EQ(line.colors().size(), 5u);
  EXPECT_EQ(line.colors()[1], Color(0, 1, 0, 1));
  EXPECT_EQ(line.colors()[4], Color::white());
  EXPECT_EQ(line.points3D()[3], Vector3(7, 8, 9));
  // One point is a legal size and leaves nothing to join, so the segment count is 0 and not
  // negative. Only a negative size throws, and the line can grow again afterwards.
  line.Resize(1);
  EXPECT_EQ(line.GetSegmentNumber(), 0);
  EXPECT_THROW(line.Resize(-1), std::invalid_argument);
  line.Resize(3);
  line.SetColor(Color::clear());
  EXPECT_EQ(line.colors(), (std::vector<Color>{Color::clear(), Color::clear()}));
}

TEST(Polyline, SplinePassesThroughItsPointsSpreadOverAllSegments) {
  const std::vector<Vector2> control = {{0, 0}, {10, 5}, {20, -5}, {30, 0}};
  // 12 segments need 13 points, since both ends count.
  Polyline line("s", std::vector<Vector2>(13), 1.0f);
  line.MakeSpline(control, 12, false);
  const auto& p = line.points2D();
  // Four open control points enclose three spans. 12 segments over 3 spans is 4 per span, so
  // control point i lands on index 4 * i: 0, 4, 8 and 12.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[static_cast<size_t>(4 * i)], control[static_cast<size_t>(i)]) << i;
  // Between the control points the curve is smooth, not the straight chord.
  EXPECT_GT(p[2].y, 2.5f + 0.1f);
  // Index 2 is halfway through the first span, where the chord from (0, 0) to (10, 5) has y = 2.5.
  // The two bounds demand a bulge above the chord without a wild overshoot.
  EXPECT_LT(p[2].y, 6.0f);

  // Looped: the spline closes, the last point equals the first.
  const std::vector<Vector3> ring = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  // Closing the ring adds a span from the last control point back to the first: 4 spans over 8
  // segments is 2 each, so ring[1] sits at index 2 and ring[0] returns at index 8.
  Polyline closed("ring", std::vector<Vector3>(9), 1.0f);
  closed.MakeSpline(ring, 8, true);
  EXPECT_EQ(closed.points3D()[0], ring[0]);
  EXPECT_EQ(closed.points3D()[2], ring[1]);
  EXPECT_EQ(closed.points3D()[8], ring[0]);

  // Uneven spread: 3 control points over 5 segments still start and end on them.
  Polyline odd("odd", std::vector<Vector2>(6), 1.0f);
  // 5 segments cannot be shared equally by 2 spans, so no index is promised for the middle control
  // point and just the ends are compared.
  odd.MakeSpline(std::vector<Vector2>{{0, 0}, {1, 1}, {2, 0}}, 5, false);
  EXPECT_EQ(odd.points2D()[0], Vector2(0, 0));
  EXPECT_EQ(odd.points2D()[5], Vector2(2, 0));

  // A spline needs at least two control points, even when the line has room for the segments.
  EXPECT_THROW(line.MakeSpline(std::vector<Vector2>{{1, 1}}, 4, false), std::invalid_argument);
  EXPECT_THROW(line.MakeSpline(control, 13, false), std::invalid_argument);  // needs 14 points
  EXPECT_THROW(line.MakeSpline(control, 0, false), std::invalid_argument);
  EXPECT_THROW(line.MakeSpline(ring, 4, false), std::invalid_argument);  // 3D points on a 2D line
}

TEST(Polyline, DrawFixesSegmentsAutomaticDrawingFollowsEveryFrame) {
  testsupport::Harness h;
  Polyline line("l", std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 2.0f);
  EXPECT_TRUE(line.DrawnSegments().empty());  // never drawn
  line.SetColors({{1, 0, 0, 1}, {0, 0, 1, 1}});
  line.Draw();
  ASSERT_EQ(line.DrawnSegments().size(), 2u);
  EXPECT_EQ(line.DrawnSegments()[1].end, Vector3(1, 1, 0));
  EXPECT_EQ(line.DrawnSegments()[1].color, Color(0, 0, 1, 1));

  // Writing through points3D changes the stored points, while the drawn segments keep the end (1,
  // 1, 0) from the earlier Draw, even across a frame.
  line.points3D()[2] = {5, 5, 5};
  h.Step();
  EXPECT_EQ(line.DrawnSegments()[1].end, Vector3(1, 1, 0));  // not drawn again yet

  line.Draw3DAuto();
  // The count is taken after Draw3DAuto, so any draw done by that call itself is not part of the
  // difference measured below.
  const auto draws = line.drawCount();
  h.Step();
  EXPECT_EQ(line.DrawnSegments()[1].end, Vector3(5, 5, 5));
  line.DrawnSegments();
  EXPECT_EQ(line.drawCount(), draws + 1);  // once per frame however often it is read
  line.points3D()[2] = {6, 6, 6};
  h.Step();
  EXPECT_EQ(line.DrawnSegments()[1].end, Vector3(6, 6, 6));

  // Inactivity hides the segments without discarding the line: once active is true again, both are
  // back with no explicit Draw.
  line.active = false;
  EXPECT_TRUE(line.DrawnSegments().empty());
  line.active = true;
  EXPECT_EQ(line.DrawnSegments().size(), 2u);
}

TEST(Polyline, DestroyedLineIsGoneForTheRendererAndRefusesUse) {
  auto line = std::make_shared<Polyline>("gone", std::vector<Vector3>(3), 1.0f);
  Polyline* raw = line.get();
  // A second owner keeps the object alive after Destroy has cleared the first pointer, so its
  // destroyed state can still be queried.
  auto other = line;
  // Compares addresses only, so it can look for the line in the global list without going through
  // either shared pointer.
  auto listed = [raw] {
    for (Polyline* p : Polyline::All())
      if (p == raw) return true;
    return false;
  };
  EXPECT_TRUE(listed());
  Polyline::Destroy(line);
  EXPECT_EQ(line, nullptr);
  EXPECT_TRUE(other->destroyed());
  EXPECT_FALSE(listed());
  EXPECT_TRUE(other->DrawnSegments().empty());
  EXPECT_THROW(other->Draw(), std::logic_error);
  Polyline::Destroy(line);  // null: nothing happens
}

TEST(UILine, CopiesStartFromTheTemplateWithALineOfTheirOwn) {
  testsupport::Harness h;
  engine::RegisterUiComponents();
  engine::RegisterLineComponents();
  engine::GameObject* map = engine::GameObject::Create("map");
  map->AddComponent<engine::RectTransform>();
  engine::GameObject* templ = engine::GameObject::Create("spline");
  templ->AddComponent<engine::RectTransform>();
  // The template is a child of map, and the copy below gets the same parent. That shared parent is
  // what later moves the copy's segments.
  templ->transform()->SetParent(map->transform(), false);
  auto* item = templ->AddComponent<engine::UILine>();
  item->lineWidth = 4.0f;
  item->pointCount = 5;
  item->color = Color(1, 0, 0, 1);
  templ->SetActive(false);

  auto* copy = engine::Object::Instantiate(item, templ->transform()->parent());
  ASSERT_NE(copy, nullptr);
  // The settings are copied but the Polyline is not shared. Sharing it would make the Resize below
  // change the template's points too.
  EXPECT_NE(&copy->line(), &item->line());
  EXPECT_EQ(copy->line().lineWidth, 4.0f);
  EXPECT_EQ(copy->line().pointCount(), 5);
  EXPECT_EQ(copy->line().colors()[0], Color(1, 0, 0, 1));
  EXPECT_TRUE(copy->line().is2D());

  copy->line().Resize(2);
  // Replaces the whole vector, with two points to match the size just set by Resize.
  copy->line().points2D() = {{0, 0}, {10, 0}};
  copy->line().Draw();
  EXPECT_TRUE(copy->CanvasSegments().empty());  // copied inactive, as the template is
  copy->gameObject()->SetActive(true);
  map->transform()->SetPosition({100, 50, 0});
  const auto segments = copy->CanvasSegments();
  ASSERT_EQ(segments.size(), 1u);
  // The local end (10, 0) plus the map's position (100, 50) gives (110, 50), although the line was
  // drawn before the map moved.
  EXPECT_EQ(segments[0].end, Vector3(110, 50, 0));  // in the rectangle's space, moved with it

  // The address is taken before the destruction because copy cannot be used after it. The loop
  // then only compares the pointer and does not read through it.
  Polyline* line = &copy->line();
  engine::Object::DestroyImmediate(copy->gameObject());
  for (Polyline* p : Polyline::All()) EXPECT_NE(p, line);
}

}  // namespace
