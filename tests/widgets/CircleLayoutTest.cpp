/*
 * Checks a layout that places children on a circle and a joystick built on a scroll area. The
 * layout tests build a holder with children, set the group's fields, force a rebuild and compare
 * positions or angles with values worked out by hand. Angles are in degrees, start at the positive
 * x axis and grow counter-clockwise. The joystick test instead runs frames and sends pointer
 * events, then reads the knob, the reported position and the arrow.
 */
#include <cmath>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/ui/EventData.h"
#include "engine/ui/LayoutGroup.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/CircleLayoutGroup.h"
#include "widgets/ScrollCircle.h"

namespace {

using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using vantaro::CircleLayoutGroup;
using vantaro::LayoutMode;

class CircleLayoutTest : public widgets_test::WidgetTest {
 protected:
  // Makes a new holder and group on each call but only appends to kids, so a test that calls it
  // again clears kids first. The children start with corner anchors and a top-left pivot, unlike
  // the centred ones the layout sets, so the checks can tell that it drives them.
  CircleLayoutGroup* Group(int children) {
    RectTransform* holder = Rect("circle", Vector2(300, 300), nullptr, false);
    for (int i = 0; i < children; ++i) {
      RectTransform* child = Rect("child", Vector2(40, 20), holder, false);
      child->SetAnchorMin(Vector2(0, 0));
      child->SetAnchorMax(Vector2(0, 0));
      child->SetPivot(Vector2(0, 1));
      kids.push_back(child);
    }
    group = holder->gameObject()->AddComponent<CircleLayoutGroup>();
    group->radius = 100;
    return group;
  }
  void Rebuild() { engine::LayoutRebuilder::ForceRebuildLayoutImmediate(group->rectTransform()); }
  // The angle of child i in degrees, 0..360.
  float AngleOf(int i) const {
    const Vector3 p = kids[static_cast<size_t>(i)]->localPosition();
    float a = std::atan2(p.y, p.x) * 57.29578f;
    // atan2 answers from -180 to 180, so -90 becomes 270. The small margin keeps a rounding error
    // just below zero from turning into almost 360.
    if (a < -1e-3f) a += 360.0f;
    return a;
  }
  CircleLayoutGroup* group = nullptr;
  std::vector<RectTransform*> kids;
};

TEST_F(CircleLayoutTest, EvenSpreadPlacesChildrenAroundTheCircleAndDrivesThem) {
  Group(4);
  group->initAngle = 90;
  Rebuild();
  // Four children are 360 / 4 = 90 degrees apart. From 90 they go to 180, 270 and 360, that is
  // top, left, bottom and right.
  const Vector3 expected[] = {{0, 100, 0}, {-100, 0, 0}, {0, -100, 0}, {100, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_LT((kids[static_cast<size_t>(i)]->localPosition() - expected[i]).magnitude(), 1e-3f) << i;
    EXPECT_EQ(kids[static_cast<size_t>(i)]->pivot(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(kids[static_cast<size_t>(i)]->anchorMin(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(kids[static_cast<size_t>(i)]->rect().size(), Vector2(40, 20)) << "the size is kept";
    EXPECT_TRUE(engine::HasAny(group->tracker().DrivenOn(kids[static_cast<size_t>(i)]),
                               engine::DrivenTransformProperties::AnchoredPosition));
  }
  // Reported sizes: minimum the radius, preferred the extent of the positions (± half a unit scale).
  EXPECT_FLOAT_EQ(group->minWidth(), 100);
  EXPECT_FLOAT_EQ(group->preferredWidth(), 201);
  EXPECT_FLOAT_EQ(group->preferredHeight(), 201);
  EXPECT_FLOAT_EQ(group->flexibleWidth(), 0);

  group->isClockwise = true;
  Rebuild();
  EXPECT_LT((kids[1]->localPosition() - Vector3(100, 0, 0)).magnitude(), 1e-3f) << "clockwise steps go to decreasing angles";
}

TEST_F(CircleLayoutTest, SectorCases) {
  struct Case {
    int children;
    bool centred, keepLen;
    float expected[3];
  };
  // Uncentred, three children reach both edges of the sector in steps of 90 / 2 = 45 degrees.
  // Centred, there are four equal gaps of 90 / 4 = 22.5, edges included. A single child sits at
  // the starting angle, where dividing by the number of gaps would mean dividing by zero.
  const Case cases[] = {
      {3, false, false, {0, 45, 90}},
      {3, true, false, {22.5f, 45, 67.5f}},
      {1, false, false, {0, 0, 0}},
      // A fixed arc of 100 × 0.5 rad between neighbours, centred on the sector's middle (45°).
      {3, true, true, {45 - 28.64789f, 45, 45 + 28.64789f}},
  };
  for (const Case& c : cases) {
    kids.clear();
    Group(c.children);
    group->mode = LayoutMode::Sector;
    group->sectorAngle = 90;
    group->sectorAlignCenter = c.centred;
    group->keepRadLen = c.keepLen;
    // An arc of 50 on a radius of 100 is 50 / 100 = 0.5 rad, or 28.64789 degrees. It is set in
    // every case but has an effect only where keepRadLen is on.
    group->keepRadLenVal = 50;
    Rebuild();
    for (int i = 0; i < c.children; ++i) EXPECT_NEAR(AngleOf(i), c.expected[i], 1e-3f) << c.children << c.centred << i;
  }
  // sectorClockwise clear: the sector lies on the side of decreasing angles.
  kids.clear();
  Group(3);
  group->mode = LayoutMode::Sector;
  group->sectorAngle = 90;
  group->initAngle = 90;
  group->sectorClockwise = false;
  Rebuild();
  // From 90 the steps of 45 go down: 90, 45, 0.
  EXPECT_NEAR(AngleOf(2), 0.0f, 1e-3f);
}

TEST_F(CircleLayoutTest, NoChildrenPlacesAndReportsNothingAndChildrenAddedLaterAreLaidOut) {
  Group(0);
  Rebuild();
  EXPECT_EQ(group->preferredWidth(), 0.0f);
  EXPECT_EQ(group->minWidth(), 0.0f);
  EXPECT_EQ(group->tracker().count(), 0);

  // Lets a frame pass with the group still empty, so the layout seen after the next step is due to
  // the new child alone.
  Step();
  RectTransform* late = Rect("late", Vector2(10, 10), group->rectTransform(), false);
  Step();
  EXPECT_LT((late->localPosition() - Vector3(100, 0, 0)).magnitude(), 1e-3f) << "a new child triggers a layout";
}

TEST_F(CircleLayoutTest, KnobStaysInsideItsCircleTurnsTheArrowAndSpringsBack) {
  RectTransform* area = Rect("stick", Vector2(500, 500));
  RectTransform* knob = Rect("knob", Vector2(80, 80), area);
  RectTransform* arrow = Rect("dir", Vector2(10, 40), area, false);
  auto* stick = area->gameObject()->AddComponent<vantaro::ScrollCircle>();
  stick->content = knob;
  // The scroll area sets no bounds of its own in this mode, so the limit seen below comes from the
  // joystick.
  stick->movementType = engine::ScrollRect::MovementType::Unrestricted;
  stick->inertia = false;
  Step();
  // Nothing here assigns the arrow: the component has found its child by itself once a frame has
  // run.
  EXPECT_EQ(stick->dir.get(), arrow->gameObject());
  EXPECT_FLOAT_EQ(stick->mRadius, 200.0f);

  // Six moves of 50 each. The drag counts from 1010, so the finger is 1260 - 1010 = 250 to the
  // right and the knob is held at the radius of 200.
  DragTo(Vector2(960, 540), Vector2(1260, 540), 6);
  EXPECT_LT((knob->anchoredPosition() - Vector2(200, 0)).magnitude(), 1e-3f);
  EXPECT_LT((stick->contentPostion - Vector2(200, 0)).magnitude(), 1e-3f);
  EXPECT_NEAR(engine::Quaternion::Angle(arrow->localRotation(), engine::Quaternion::Euler(0, 0, -90)), 0.0f, 1e-2f)
      << "turned 90 degrees clockwise";
  MoveTo(Vector2(1260, 540), Vector2(860, 540), 4);
  // The scroll area follows the finger from where the drag began (1010, after the threshold).
  EXPECT_EQ(knob->anchoredPosition(), Vector2(-150, 0));
  EXPECT_NEAR(engine::Quaternion::Angle(arrow->localRotation(), engine::Quaternion::Euler(0, 0, 90)), 0.0f, 1e-2f)
      << "left of the centre: counter-clockwise";
  pointer().Release();
  // The release is handled in this frame, and the knob, the reported position and the arrow are
  // back at rest by its end, with no gradual return.
  Step();
  EXPECT_EQ(knob->anchoredPosition(), Vector2(0, 0));
  EXPECT_EQ(stick->contentPostion, Vector2(0, 0));
  EXPECT_EQ(arrow->localRotation(), engine::Quaternion::identity());
}

}  // namespace
