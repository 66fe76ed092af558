// Labels that follow objects over the Earth, and connector lines between UI elements.
#include <gtest/gtest.h>

#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "orbit/UIContentLine.h"
#include "orbit/UIFollow.h"
#include "tests/support/Harness.h"
#include "tests/support/UiCanvas.h"

namespace vantaro {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// The Earth and the satellite are created by their member initialisers, so both exist before the
// constructor body places the satellite. The Earth stays at the origin, between the camera's side
// (negative z) and the far side.
class UIFollowTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  UIFollowTest() {
    auto* canvas = testsupport::MakeUiCanvas();
    canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvasRect = canvas->rectTransform();

    auto* cameraGo = GameObject::Create("World Camera");
    cameraGo->transform()->SetPosition({0, 0, -10});
    camera = cameraGo->AddComponent<engine::Camera>();
    satellite->transform()->SetPosition(kFront);

    auto* labelGo = GameObject::Create("Label");
    label = labelGo->AddComponent<RectTransform>();
    label->SetParent(canvasRect, false);
    label->SetSizeDelta({80, 40});
    labelGo->AddComponent<engine::Image>();
    follow = labelGo->AddComponent<UIFollow>();
  }
  // The 0.0f is the showDot threshold. With it, a target counts as visible when the dot product of
  // camera and target positions is above zero: 20 for kFront, -20 for kBehind.
  void Init() { follow->Init(satellite, camera, nullptr, earth, 0.0f, canvasRect); }
  // Reads through the component, so it can be used only while follow is alive.
  float Alpha() const { return follow->canvasGroup->alpha; }
  bool BlocksHits() const { return follow->canvasGroup->blocksRaycasts; }
  // Whether a touch at the label's place lands on it.
  bool CatchesTouchAtLabel() const {
    engine::PointerEventData event;
    // The touch goes where the target is projected, not where the label says it is, so a misplaced
    // label would miss it.
    const Vector3 screen = camera->WorldToScreenPoint(satellite->transform()->position());
    event.position = {screen.x, screen.y};
    std::vector<engine::RaycastResult> hits;
    engine::EventSystem::current()->RaycastAll(event, hits);
    // Other graphics may be hit at the same point, so the whole list is searched.
    for (const auto& hit : hits)
      if (hit.gameObject.get() == label->gameObject()) return true;
    return false;
  }

  static constexpr Vector3 kFront{0, 0, -2};  // on the camera's side of the Earth
  static constexpr Vector3 kBehind{0, 0, 2};
  RectTransform* canvasRect = nullptr;
  engine::Camera* camera = nullptr;
  GameObject* earth = GameObject::Create("Earth");
  GameObject* satellite = GameObject::Create("Satellite");
  RectTransform* label = nullptr;
  UIFollow* follow = nullptr;
};

TEST_F(UIFollowTest, PlacedOverItsTargetAndFollowingIt) {
  Init();
  EXPECT_TRUE(follow->isActive);
  EXPECT_TRUE(follow->isShow);
  EXPECT_TRUE(label->anchoredPosition() == Vector2(0, 0)) << "the screen's centre";
  satellite->transform()->SetPosition({1, 0.5f, -2});
  Step();
  const Vector3 screen = camera->WorldToScreenPoint(satellite->transform()->position());
  // 960 and 540 are half the 1920 by 1080 screen, because the anchored position is measured from
  // the centre while screen points start at a corner.
  EXPECT_NEAR(label->anchoredPosition().x, screen.x - 960.0f, 1e-2);
  EXPECT_NEAR(label->anchoredPosition().y, screen.y - 540.0f, 1e-2);
  EXPECT_GT(label->anchoredPosition().x, 0.0f);
}

TEST_F(UIFollowTest, FadesOutBehindTheEarthAndBackInWithTouchesOnlyWhenShown) {
  Init();
  RunFrames(3, 0.1);
  EXPECT_EQ(Alpha(), 1.0f);
  EXPECT_TRUE(BlocksHits());
  EXPECT_TRUE(CatchesTouchAtLabel());

  satellite->transform()->SetPosition(kBehind);
  Step(0.1);  // the test fails: the fade starts
  EXPECT_FALSE(follow->isShow);
  // The fade was started in the frame before, so this one takes it halfway through its 0.2 s.
  Step(0.1);
  EXPECT_GT(Alpha(), 0.0f);
  EXPECT_LT(Alpha(), 1.0f);
  EXPECT_TRUE(BlocksHits()) << "still catching until the fade ends";
  satellite->transform()->SetPosition({1, 0, 2});
  // Slightly more than 0.1, so that the total of 0.21 s surely passes the end of the fade despite
  // rounding.
  Step(0.11);
  EXPECT_EQ(Alpha(), 0.0f) << "faded out in 0.2 s";
  EXPECT_FALSE(BlocksHits());
  EXPECT_FALSE(CatchesTouchAtLabel());
  EXPECT_GT(label->anchoredPosition().x, 0.0f) << "re-placed during the fade";
  const Vector2 hiddenAt = label->anchoredPosition();
  // The target moves while the label is fully hidden. The label must not follow, which differs
  // from the move made during the fade.
  satellite->transform()->SetPosition({2, 0, 2});
  RunFrames(3, 0.1);
  EXPECT_TRUE(label->anchoredPosition() == hiddenAt) << "hidden labels stay put";

  satellite->transform()->SetPosition(kFront);
  // The label is placed over its target in the same frame that turns it visible, before the fade
  // in has made it opaque, so it never appears at the old spot.
  Step(0.1);
  EXPECT_TRUE(follow->isShow);
  EXPECT_TRUE(label->anchoredPosition() == Vector2(0, 0));
  Step(0.1);
  EXPECT_GT(Alpha(), 0.0f);
  EXPECT_LT(Alpha(), 1.0f);
  EXPECT_FALSE(BlocksHits()) << "touches pass until the fade ends";
  Step(0.11);
  EXPECT_EQ(Alpha(), 1.0f);
  EXPECT_TRUE(BlocksHits());
  EXPECT_TRUE(CatchesTouchAtLabel());
}

TEST_F(UIFollowTest, ShowDotKeepsLabelsAwayFromTheLimb) {
  satellite->transform()->SetPosition({2, 0, -0.1f});  // just on the camera's side
  follow->Init(satellite, camera, nullptr, earth, 5.0f, canvasRect);
  // Init decides visibility itself, as no frame has run yet.
  EXPECT_FALSE(follow->isShow) << "(0, 0, -10) . (2, 0, -0.1) = 1 < 5";
  // The field is read again in the next frame, so a new threshold needs no second Init: 1 is above
  // 0.5.
  follow->showDot = 0.5f;
  Step();
  EXPECT_TRUE(follow->isShow);
}

TEST_F(UIFollowTest, SwitchingFollowingOffHidesAndOnShowsOnlyWhatIsVisible) {
  Init();
  follow->SetIsActive(false);
  EXPECT_FALSE(follow->isShow);
  // isShow changes at once, but alpha needs the 0.2 s fade. Four frames of 0.1 s cover it.
  RunFrames(4, 0.1);
  EXPECT_EQ(Alpha(), 0.0f) << "hidden although its target is visible";
  EXPECT_FALSE(BlocksHits());

  satellite->transform()->SetPosition(kBehind);
  follow->SetIsActive(true);
  EXPECT_FALSE(follow->isShow) << "the target is behind the Earth";
  RunFrames(4, 0.1);
  EXPECT_EQ(Alpha(), 0.0f);
  satellite->transform()->SetPosition(kFront);
  // Following is already on here. The repeated call still tests visibility again, without waiting
  // for a frame.
  follow->SetIsActive(true);
  EXPECT_TRUE(follow->isShow);
  RunFrames(4, 0.1);
  EXPECT_EQ(Alpha(), 1.0f);
}

TEST_F(UIFollowTest, EndsItsFadeWhenDestroyedOrItsTargetGoes) {
  Init();
  satellite->transform()->SetPosition(kBehind);
  Step(0.1);
  // Stops the fade a quarter of the way, so that alpha is clearly above zero when the component
  // goes.
  Step(0.05);
  ASSERT_TRUE(follow->tweener && follow->tweener->IsActive());
  // Kept in a local because the component's field cannot be read once the component is destroyed.
  const auto fade = follow->tweener;
  engine::Object::DestroyImmediate(follow);
  EXPECT_FALSE(fade->IsActive());
  RunFrames(3, 0.1);
  // Only the follow component is gone. The label object and its CanvasGroup remain, so the alpha
  // is read from there.
  EXPECT_GT(label->GetComponent<engine::CanvasGroup>()->alpha, 0.0f) << "the fade stopped where it was";

  auto* again = label->gameObject()->AddComponent<UIFollow>();
  again->Init(satellite, camera, nullptr, earth, 0.0f, canvasRect);
  engine::Object::Destroy(satellite);
  RunFrames(3, 0.1);
  EXPECT_FALSE(again->isShow) << "a target that is gone is not visible";
}

class UIContentLineTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  UIContentLineTest() {
    auto* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    auto* parent = canvasGo->transform();
    a = End("a", parent, {0, 0});
    b = End("b", parent, {100, -100});
    auto* go = GameObject::Create("Line");
    rect = go->AddComponent<RectTransform>();
    rect->SetParent(parent, false);
    // With the pivot at the middle of the left edge, placing the line at the first end and turning
    // it makes its width reach towards the second.
    rect->SetPivot({0, 0.5f});
    line = go->AddComponent<UIContentLine>();
  }
  // Both ends get the same parent as the line, so their local positions can be used directly for
  // its place, length and angle.
  static RectTransform* End(const char* name, engine::Transform* parent, Vector2 at) {
    auto* rt = GameObject::Create(name)->AddComponent<RectTransform>();
    rt->SetParent(parent, false);
    rt->SetLocalPosition({at.x, at.y, 0});
    return rt;
  }

  RectTransform* a = nullptr;
  RectTransform* b = nullptr;
  RectTransform* rect = nullptr;
  UIContentLine* line = nullptr;
};

TEST_F(UIContentLineTest, SpansItsEndsFourteenUnitsThick) {
  EXPECT_FALSE(line->isMoving);
  EXPECT_EQ(line->rectTrans.get(), rect);
  line->SetPoint(a, b);
  EXPECT_TRUE(line->isMoving);
  // The width is set by SetPoint itself: the ends differ by (100, -100), and the root of 20000 is
  // 141.421.
  EXPECT_NEAR(rect->sizeDelta().x, 141.421f, 1e-2);
  EXPECT_EQ(rect->sizeDelta().y, 14.0f);
  Step();
  EXPECT_TRUE(rect->localPosition() == a->localPosition());
  EXPECT_LT(Quaternion::Angle(rect->localRotation(), Quaternion::Euler(0, 0, -45)), 1e-2f) << "-45 degrees";

  a->SetLocalPosition({10, 10, 0});
  b->SetLocalPosition({-20, 50, 0});
  // From (10, 10) to (-20, 50) is (-30, 40), so the length is 50 and the angle 126.87 degrees. An
  // arctangent of the plain ratio would give -53.13 and point the line the opposite way.
  Step();
  EXPECT_NEAR(rect->sizeDelta().x, 50.0f, 1e-3);
  EXPECT_TRUE(rect->localPosition() == Vector3(10, 10, 0));
  EXPECT_LT(Quaternion::Angle(rect->localRotation(), Quaternion::Euler(0, 0, 126.8699f)), 1e-2f);

  // With both ends at one point there is no direction, and the line falls back to zero width and
  // no rotation.
  b->SetLocalPosition({10, 10, 0});
  Step();
  EXPECT_EQ(rect->sizeDelta().x, 0.0f);
  EXPECT_LT(Quaternion::Angle(rect->localRotation(), Quaternion::identity()), 1e-2f) << "ends together";

  engine::Object::Destroy(b->gameObject());
  // Lets the destruction take effect before the other end moves, so the later frames run with one
  // end missing.
  Step();
  a->SetLocalPosition({0, 0, 0});
  RunFrames(2);
  EXPECT_TRUE(rect->localPosition() == Vector3(10, 10, 0)) << "a missing end: the line stays";
}

TEST_F(UIContentLineTest, GrowsAt250UnitsASecondThenCallsBack) {
  // 250 units at 250 a second make a growth of exactly one second, or four frames of 0.25 s.
  b->SetLocalPosition({250, 0, 0});
  line->SetPoint(a, b);
  // Hidden first, to show that PlayAnim activates the object itself.
  rect->gameObject()->SetActive(false);
  int done = 0;
  line->PlayAnim([&done] { ++done; });
  EXPECT_TRUE(rect->gameObject()->activeSelf()) << "shown";
  EXPECT_TRUE(line->isPlaying);
  EXPECT_EQ(rect->sizeDelta().x, 0.0f);
  RunFrames(3, 0.25);
  EXPECT_GT(rect->sizeDelta().x, 0.0f);
  EXPECT_LT(rect->sizeDelta().x, 250.0f) << "the tracking step leaves the width to the growth";
  EXPECT_EQ(done, 0);
  Step(0.25);
  EXPECT_EQ(rect->sizeDelta().x, 250.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(line->isPlaying);
  // Further frames must not call back a second time.
  RunFrames(2);
  EXPECT_EQ(done, 1);
}

TEST_F(UIContentLineTest, AZeroWidthLineCompletesAtOnce) {
  b->SetLocalPosition({0, 0, 0});
  line->SetPoint(a, b);
  int done = 0;
  // Zero width means zero duration, so the callback runs inside PlayAnim and no frame is needed.
  line->PlayAnim([&done] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(line->isPlaying);
  line->PlayAnim(nullptr);
  EXPECT_FALSE(line->isPlaying) << "no callback is fine";
}

TEST_F(UIContentLineTest, PlayingAgainFinishesTheFirstGrowthAndGrowsToTheFullWidth) {
  b->SetLocalPosition({250, 0, 0});
  line->SetPoint(a, b);
  std::vector<int> done;
  line->PlayAnim([&done] { done.push_back(1); });
  Step(0.25);
  line->PlayAnim([&done] { done.push_back(2); });
  // The first callback has already run when the second PlayAnim returns, so callers see the
  // callbacks in the order of their calls.
  EXPECT_EQ(done, std::vector<int>{1});
  EXPECT_EQ(rect->sizeDelta().x, 0.0f);
  RunFrames(5, 0.25);
  // The line was only partly grown when it was played again. A goal taken from that width would
  // stop short of 250.
  EXPECT_EQ(rect->sizeDelta().x, 250.0f);
  EXPECT_EQ(done, (std::vector<int>{1, 2}));
}

TEST_F(UIContentLineTest, ADestroyedLineStopsGrowingWithoutCallingBack) {
  b->SetLocalPosition({250, 0, 0});
  line->SetPoint(a, b);
  int done = 0;
  line->PlayAnim([&done] { ++done; });
  Step(0.25);
  const auto growth = line->tweener;
  // Removes only the line component. The rect belongs to the object that remains, so its width can
  // still be read below.
  engine::Object::DestroyImmediate(line);
  EXPECT_FALSE(growth->IsActive());
  // 1.5 s is longer than the whole growth, so a growth left running would have finished and called
  // back by now.
  RunFrames(6, 0.25);
  EXPECT_EQ(done, 0);
  EXPECT_LT(rect->sizeDelta().x, 250.0f);
}

}  // namespace
}  // namespace vantaro
