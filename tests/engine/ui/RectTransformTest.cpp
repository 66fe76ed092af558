/*
 * Checks how anchors, pivots, offsets and sizes turn into local positions and rectangles, and how
 * a canvas maps them to the screen. Expected values follow one rule: the anchor point in the
 * parent plus the anchored position gives the pivot, and rect() is measured from that pivot.
 * Results are read straight after a setter, without running a frame, so changes to a parent must
 * reach its children at once. Canvas tests reuse the same fixture, adding a fixed resolution, and
 * call Refresh or run a frame after the screen changes.
 */
#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/support/Harness.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

void ExpectNear(const Vector2& a, const Vector2& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
// x and y are the lower left corner relative to the pivot, so a centred rectangle has negative
// values for both.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

class RectTransformTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  RectTransform* MakeRect(const char* name, RectTransform* parent = nullptr) {
    auto* rt = GameObject::Create(name)->AddComponent<RectTransform>();
    // With false the local values are kept, so the new rectangle takes its place relative to the
    // parent.
    if (parent) rt->SetParent(parent, false);
    return rt;
  }
  void SetUp() override {
    parent = MakeRect("parent");
    // With its pivot in the centre, the parent's edges lie at x = -200 and 200 and y = -150 and
    // 150. The expected numbers in the tests build on these.
    parent->SetSizeDelta(Vector2(400, 300));
  }
  RectTransform* parent = nullptr;
};

TEST_F(RectTransformTest, PointAnchorsPlaceThePivotFromTheAnchor) {
  RectTransform* child = MakeRect("child", parent);
  child->SetAnchorMin(Vector2(0, 0));
  child->SetAnchorMax(Vector2(0, 0));
  child->SetPivot(Vector2(0, 0));
  child->SetSizeDelta(Vector2(100, 50));
  child->SetAnchoredPosition(Vector2(10, 20));
  // The anchor is the parent's lower left corner (-200, -150), and adding (10, 20) gives (-190,
  // -130).
  ExpectNear(child->localPosition(), Vector3(-190, -130, 0));
  ExpectRect(child->rect(), 0, 0, 100, 50);
  ExpectNear(child->offsetMin(), Vector2(10, 20));
  ExpectNear(child->offsetMax(), Vector2(110, 70));

  // A pivot change keeps the anchored position: the rectangle moves around its anchored point.
  child->SetPivot(Vector2(1, 1));
  ExpectNear(child->anchoredPosition(), Vector2(10, 20));
  ExpectRect(child->rect(), -100, -50, 100, 50);
  // With the pivot in the upper right corner the lower left one lies a full size away: 10 - 100 =
  // -90 and 20 - 50 = -30.
  ExpectNear(child->offsetMin(), Vector2(-90, -30));

  // Upper-right anchors, centre pivot.
  child->SetAnchorMin(Vector2(1, 1));
  child->SetAnchorMax(Vector2(1, 1));
  child->SetPivot(Vector2(0.5f, 0.5f));
  child->SetAnchoredPosition(Vector2(-50, -25));
  // The parent's upper right corner (200, 150) plus (-50, -25).
  ExpectNear(child->localPosition(), Vector3(150, 125, 0));
}

TEST_F(RectTransformTest, StretchedAnchorsFollowTheParentAndKeepTheirOffsets) {
  RectTransform* child = MakeRect("child", parent);
  child->SetAnchorMin(Vector2(0, 0));
  child->SetAnchorMax(Vector2(1, 1));
  // With stretched anchors sizeDelta is added to the anchored span: 400 - 20 = 380 wide and 300 -
  // 40 = 260 high.
  child->SetSizeDelta(Vector2(-20, -40));
  child->SetAnchoredPosition(Vector2(0, 0));
  ExpectRect(child->rect(), -190, -130, 380, 260);
  ExpectNear(child->offsetMin(), Vector2(10, 20));
  ExpectNear(child->offsetMax(), Vector2(-10, -20));

  RectTransform* grandchild = MakeRect("grandchild", child);
  grandchild->SetAnchorMin(Vector2(1, 0));
  grandchild->SetAnchorMax(Vector2(1, 0));
  grandchild->SetAnchoredPosition(Vector2(-5, 5));
  // The child's lower right corner (190, -130) plus (-5, 5).
  ExpectNear(grandchild->localPosition(), Vector3(185, -125, 0));

  // The parent grows: the stretched child keeps its margins, the grandchild its corner.
  parent->SetSizeDelta(Vector2(600, 500));
  ExpectRect(child->rect(), -290, -230, 580, 460);
  ExpectNear(child->offsetMin(), Vector2(10, 20));
  ExpectNear(grandchild->anchoredPosition(), Vector2(-5, 5));
  // The child's corner is now (290, -230). No frame has run, so the new size reached the
  // grandchild directly.
  ExpectNear(grandchild->localPosition(), Vector3(285, -225, 0));

  // Offsets move single edges.
  child->SetOffsetMin(Vector2(30, 20));
  // Raising the left offset from 10 to 30 takes 20 off the width. The pivot stays in the middle,
  // so the rectangle still reads as symmetric.
  ExpectRect(child->rect(), -280, -230, 560, 460);
  ExpectNear(child->offsetMax(), Vector2(-10, -20));
  child->SetOffsetMax(Vector2(0, 0));
  ExpectNear(child->offsetMin(), Vector2(30, 20));
  ExpectNear(child->sizeDelta(), Vector2(-30, -20));
  // Offsets of (30, 20) and (0, 0) give sizeDelta (0 - 30, 0 - 20), and the centred pivot sits
  // midway between them at (15, 10).
  ExpectNear(child->anchoredPosition(), Vector2(15, 10));

  // A stretched pivot change keeps the anchored position: the edges shift by sizeDelta times the
  // pivot's change, here by (-15, -10).
  child->SetPivot(Vector2(0, 0));
  ExpectNear(child->anchoredPosition(), Vector2(15, 10));
  ExpectNear(child->offsetMin(), Vector2(15, 10));
  // The size is untouched by the pivot: 600 - 30 = 570 and 500 - 20 = 480.
  ExpectRect(child->rect(), 0, 0, 570, 480);
}

TEST_F(RectTransformTest, ReparentingKeepsAnchoredPositionsAndRelaysAStretchedRectangle) {
  // A panel stretched over a small parent, with a badge pinned to its upper-right corner.
  RectTransform* small = MakeRect("small");
  small->SetSizeDelta(Vector2(100, 80));
  RectTransform* panel = MakeRect("panel", small);
  panel->SetAnchorMin(Vector2(0, 0));
  panel->SetAnchorMax(Vector2(1, 1));
  panel->SetSizeDelta(Vector2(-20, -20));
  RectTransform* badge = MakeRect("badge", panel);
  badge->SetAnchorMin(Vector2(1, 1));
  badge->SetAnchorMax(Vector2(1, 1));
  badge->SetSizeDelta(Vector2(10, 10));
  badge->SetAnchoredPosition(Vector2(-5, -5));
  // The panel is 80 by 60, so its corner is (40, 30), and the badge sits 5 inside it.
  ExpectNear(badge->localPosition(), Vector3(35, 25, 0));

  // Local values kept: the panel lands stretched over the 400x300 parent, the badge in its corner.
  panel->SetParent(parent, false);
  // The same sizeDelta of -20 now applies to 400 by 300. The badge then follows to (190 - 5, 140 -
  // 5).
  ExpectRect(panel->rect(), -190, -140, 380, 280);
  ExpectNear(panel->anchoredPosition(), Vector2(0, 0));
  ExpectNear(badge->anchoredPosition(), Vector2(-5, -5));
  ExpectNear(badge->localPosition(), Vector3(185, 135, 0));

  // World kept: the panel stays where it is in the world (the parents are both at the origin),
  // takes the size its anchors give in the small parent, and the badge follows its corner.
  panel->SetAnchoredPosition(Vector2(7, 3));
  // With true the world position decides. The size still comes from anchors and sizeDelta, so it
  // shrinks back to 80 by 60.
  panel->SetParent(small, true);
  ExpectNear(panel->localPosition(), Vector3(7, 3, 0));
  ExpectRect(panel->rect(), -40, -30, 80, 60);
  ExpectNear(badge->localPosition(), Vector3(35, 25, 0));
}

TEST_F(RectTransformTest, EdgeInsetsSizesAndWorldCorners) {
  RectTransform* child = MakeRect("child", parent);
  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 50);
  // The inset call moves the vertical anchors to the top edge, so the distance holds when the
  // parent's height changes.
  EXPECT_EQ(child->anchorMin().y, 1.0f);
  // Top edge 10 below the parent's top (150), 50 high.
  const auto corners = child->GetWorldCorners();
  // Corners run from the lower left (0) through the upper left (1) to the upper right (2).
  EXPECT_NEAR(corners[1].y, 140.0f, 1e-3f);
  EXPECT_NEAR(corners[0].y, 90.0f, 1e-3f);
  // Sets the resulting width whatever the anchors are, unlike sizeDelta, which is relative to
  // their span.
  child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 80);
  EXPECT_NEAR(child->rect().width, 80.0f, 1e-3f);

  // Rotation and scale of the parent carry into the world corners.
  parent->SetLocalScale(Vector3(2, 2, 1));
  parent->SetLocalEulerAngles(Vector3(0, 0, 90));
  parent->SetLocalPosition(Vector3(1000, 0, 0));
  RectTransform* box = MakeRect("box", parent);
  box->SetSizeDelta(Vector2(10, 20));
  const auto w = box->GetWorldCorners();
  ExpectNear(w[0], Vector3(1000 + 20, -10, 0));  // local (-5,-10) turned a quarter and doubled
  // Local (5, 10) turned a quarter is (-10, 5), doubled (-20, 10), then moved by 1000.
  ExpectNear(w[2], Vector3(1000 - 20, 10, 0));
}

class CanvasTest : public RectTransformTest {
 protected:
  void SetUp() override {
    RectTransformTest::SetUp();
    // The resolution is static state that tests change, so it is set again before each one.
    engine::Screen::SetResolution(1920, 1080);
  }
  engine::Camera* MakeCamera(bool orthographic) {
    auto* go = GameObject::Create("ui camera");
    auto* camera = go->AddComponent<engine::Camera>();
    camera->orthographic = orthographic;
    // Half the view's height in world units, used by the orthographic camera. The field of view
    // applies to the perspective one.
    camera->orthographicSize = 5.0f;
    camera->fieldOfView = 60.0f;
    go->transform()->SetPosition(Vector3(0, 0, -10));
    return camera;
  }
  engine::Canvas* MakeCanvas(engine::Camera* camera) {
    auto* go = GameObject::Create("Canvas");
    auto* canvas = go->AddComponent<engine::Canvas>();
    go->AddComponent<engine::CanvasScaler>();
    // Set before Refresh, which lays the canvas out for its camera. With null the canvas is laid
    // out in screen pixels.
    canvas->worldCamera = camera;
    canvas->Refresh();
    return canvas;
  }
};

TEST_F(CanvasTest, ScalerFitsTheReferenceResolution) {
  engine::Canvas* canvas = MakeCanvas(nullptr);
  ExpectRect(canvas->rectTransform()->rect(), -960, -540, 1920, 1080);
  ExpectNear(canvas->rectTransform()->position(), Vector3(960, 540, 0));
  engine::Screen::SetResolution(2400, 1080);
  canvas->Refresh();
  EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-6f);
  // The extra width widens the canvas instead of scaling it, because the height still matches the
  // reference.
  ExpectRect(canvas->rectTransform()->rect(), -1200, -540, 2400, 1080);
  engine::Screen::SetResolution(960, 540);
  canvas->Refresh();
  EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-6f);
  // At half the resolution the canvas keeps its 1920 by 1080 units and shrinks through its scale
  // of 0.5.
  ExpectRect(canvas->rectTransform()->rect(), -960, -540, 1920, 1080);
  ExpectNear(canvas->rectTransform()->localScale(), Vector3(0.5f, 0.5f, 0.5f));
}

TEST_F(CanvasTest, ScreenPointsAndRectanglePointsThroughACamera) {
  // Both projections must give the same screen points, since the canvas is fitted to the view in
  // each case.
  for (const bool orthographic : {true, false}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    engine::Camera* camera = MakeCamera(orthographic);
    engine::Canvas* canvas = MakeCanvas(camera);
    RectTransform* root = canvas->rectTransform();
    // The canvas lies 100 in front of the camera and fills its view.
    ExpectNear(root->position(), Vector3(0, 0, 90));
    const auto corners = root->GetWorldCorners();
    ExpectNear(engine::RectTransformUtility::WorldToScreenPoint(camera, corners[0]), Vector2(0, 0), 0.05f);
    ExpectNear(engine::RectTransformUtility::WorldToScreenPoint(camera, corners[2]), Vector2(1920, 1080), 0.05f);

    RectTransform* panel = MakeRect("panel", root);
    panel->SetAnchorMin(Vector2(0, 0));
    panel->SetAnchorMax(Vector2(0, 0));
    panel->SetPivot(Vector2(0, 0));
    panel->SetSizeDelta(Vector2(200, 100));
    panel->SetAnchoredPosition(Vector2(100, 50));
    // Canvas units are pixels at 1920 x 1080: screen (150, 75) is local (50, 25) of the panel.
    auto local = engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, Vector2(150, 75), camera);
    // Must hold before the value is read, because the conversion may return nothing.
    ASSERT_TRUE(local.has_value());
    ExpectNear(*local, Vector2(50, 25), 0.02f);
    auto world = engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(panel, Vector2(150, 75), camera);
    ASSERT_TRUE(world.has_value());
    // Round trip: the world point found for a screen point must project back onto that same point.
    ExpectNear(engine::RectTransformUtility::WorldToScreenPoint(camera, *world), Vector2(150, 75), 0.02f);
    // The panel covers x from 100 to 300 and y from 50 to 150, so these two points lie one pixel
    // either side of its right edge.
    EXPECT_TRUE(engine::RectTransformUtility::RectangleContainsScreenPoint(panel, Vector2(299, 149), camera));
    EXPECT_FALSE(engine::RectTransformUtility::RectangleContainsScreenPoint(panel, Vector2(301, 100), camera));

    // A rectangle turned by 45 degrees: its diagonal corner region is outside, its rotated tip in.
    panel->SetPivot(Vector2(0.5f, 0.5f));
    panel->SetSizeDelta(Vector2(100, 100));
    // The anchors are still at the lower left corner, so the anchored position is also the screen
    // position of the centre.
    panel->SetAnchoredPosition(Vector2(500, 500));
    panel->SetLocalEulerAngles(Vector3(0, 0, 45));
    // (545, 545) is about 63.6 from the centre, along a direction where the turned square reaches
    // only 50. Unturned, it would contain the point.
    EXPECT_FALSE(engine::RectTransformUtility::RectangleContainsScreenPoint(panel, Vector2(545, 545), camera));
    // The tip lies half a diagonal, about 70.7, from the centre, so 69 is just inside.
    EXPECT_TRUE(engine::RectTransformUtility::RectangleContainsScreenPoint(panel, Vector2(569, 500), camera));
    // Each round removes its canvas and camera, so the next one measures only its own.
    engine::Object::DestroyImmediate(canvas->gameObject());
    engine::Object::DestroyImmediate(camera->gameObject());
  }
}

}  // namespace

namespace {

TEST_F(CanvasTest, TheCanvasFollowsScreenChangesEveryFrame) {
  engine::Canvas* canvas = MakeCanvas(nullptr);
  engine::Screen::SetResolution(2400, 1080);
  // Refresh is not called after the change, so the new size must come from the frame itself.
  Step();
  ExpectRect(canvas->rectTransform()->rect(), -1200, -540, 2400, 1080);
}

}  // namespace
