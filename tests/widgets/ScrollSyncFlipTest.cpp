/*
 * Drives nested scroll areas, a carousel and a card flip on a manual clock, then checks offsets,
 * item order, callbacks and tween timing. Most input goes through the scripted pointer, where each
 * press, move or release is followed by a step so that a frame can deliver it before results are
 * read. The scroll and carousel fixtures end their set-up with one step, which lets the components
 * settle. The carousel also gets a wall clock derived from the manual one, so holding a press
 * costs no real time.
 */
#include <functional>
#include <vector>

#include "engine/carousel/EnhanceScrollView.h"
#include "engine/loop/Time.h"
#include "engine/time/DateTime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ScrollRect.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/DragEnhanceView.h"
#include "widgets/FlipAnimation.h"
#include "widgets/UGUIEnhanceItem.h"
#include "widgets/UIScrollEventSync.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::ScrollRect;
using engine::Vector2;

class ScrollSyncTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // A press becomes a drag once it has moved past this distance, so the 6-unit moves in the
    // tests are enough to begin one in a single frame.
    engine::EventSystem::current()->pixelDragThreshold = 5;
    // Outer: a horizontal strip; inner: a vertical list inside it, under the pointer.
    RectTransform* outerView = Rect("category", Vector2(1200, 800));
    outer = outerView->gameObject()->AddComponent<ScrollRect>();
    outer->vertical = false;
    outer->inertia = false;
    // The centred content leaves (4000 - 1200) / 2 = 1400 units on each side of the view, so drags
    // of 100 do not reach an edge.
    outerContent = Rect("outerContent", Vector2(4000, 800), outerView, false);
    outer->content = outerContent;
    RectTransform* innerView = Rect("list", Vector2(600, 600), outerContent);
    inner = innerView->gameObject()->AddComponent<ScrollRect>();
    inner->horizontal = false;
    inner->inertia = false;
    innerContent = Rect("innerContent", Vector2(600, 3000), innerView, false);
    inner->content = innerContent;
    sync = innerView->gameObject()->AddComponent<vantaro::UIScrollEventSync>();
    sync->parentScrollRect = outer;
    sync->needHorizontal = true;
    Step();
  }
  ScrollRect* outer = nullptr;
  ScrollRect* inner = nullptr;
  RectTransform* outerContent = nullptr;
  RectTransform* innerContent = nullptr;
  vantaro::UIScrollEventSync* sync = nullptr;
};

TEST_F(ScrollSyncTest, ADragStartingToTheRightGoesToTheOuterAreaAndTheInnerStops) {
  EXPECT_EQ(sync->selfScrollRect.get(), inner);
  EXPECT_TRUE(sync->selfVer);
  EXPECT_FALSE(sync->selfHor);
  DragTo(Vector2(960, 540), Vector2(966, 540), 1);  // 6 units right: the drag begins
  EXPECT_TRUE(sync->isStart);
  EXPECT_FALSE(inner->vertical);
  // Diagonal on purpose: 100 right and 100 up would move both areas if each still followed its own
  // axis. The 6 units that began the drag are not part of the offset, hence 100 and not 106.
  MoveTo(Vector2(966, 540), Vector2(1066, 640), 4);
  EXPECT_NEAR(outerContent->anchoredPosition().x, 100.0f, 1e-3f);
  EXPECT_NEAR(innerContent->anchoredPosition().y, 0.0f, 1e-3f) << "the inner area does not scroll";
  pointer().Release();
  Step();
  EXPECT_FALSE(inner->vertical) << "the switches stay until the next drag begins";

  // 6 units left: the inner area keeps the drag, with its switches restored.
  DragTo(Vector2(960, 540), Vector2(954, 540), 1);
  EXPECT_FALSE(sync->isStart);
  EXPECT_TRUE(inner->vertical);
  // The outer content still sits where the first drag left it, so the second drag is compared with
  // this value and not with zero.
  const float outerX = outerContent->anchoredPosition().x;
  MoveTo(Vector2(954, 540), Vector2(954, 640), 4);
  EXPECT_NEAR(innerContent->anchoredPosition().y, 100.0f, 1e-3f);
  EXPECT_NEAR(outerContent->anchoredPosition().x, outerX, 1e-3f);
  pointer().Release();
  Step();
}

TEST_F(ScrollSyncTest, WithBothScrollBothAreasMove) {
  sync->needBothScroll = true;
  DragTo(Vector2(960, 540), Vector2(967, 541), 1);
  EXPECT_TRUE(sync->isStart);
  MoveTo(Vector2(967, 541), Vector2(1067, 641), 4);
  EXPECT_NEAR(outerContent->anchoredPosition().x, 100.0f, 1e-3f);
  EXPECT_NEAR(innerContent->anchoredPosition().y, 100.0f, 1e-3f);
  pointer().Release();
  Step();
}

TEST_F(ScrollSyncTest, WithoutAnOuterAreaNothingIsHandedOver) {
  sync->parentScrollRect = engine::Ref<ScrollRect>();
  DragTo(Vector2(960, 540), Vector2(1060, 640), 5);
  EXPECT_FALSE(sync->isStart);
  EXPECT_NEAR(outerContent->anchoredPosition().x, 0.0f, 1e-3f);
  pointer().Release();
  Step();
}

TEST_F(ScrollSyncTest, TheOuterAreaIsFoundByPathAndAConfiguredOwnAreaKeepsItsSwitches) {
  auto* category = GameObject::Create("Canvas-category");
  auto* found = GameObject::Create("Scroll View-content");
  found->transform()->SetParent(category->transform(), false);
  auto* foundScroll = found->AddComponent<ScrollRect>();
  auto* other = GameObject::Create("other");
  other->AddComponent<RectTransform>();
  auto* byPath = other->AddComponent<vantaro::UIScrollEventSync>();
  // This object carries no scroll area, so its own one is assigned before the first step. The
  // outer one is left unset and is looked up through the two object names above.
  byPath->selfScrollRect = inner;
  byPath->needVertical = true;
  Step();
  EXPECT_EQ(byPath->parentScrollRect.get(), foundScroll);
  EXPECT_TRUE(log().Contains("Scroll View-content"));
  // A drag that stays with the own area restores its switches as configured, not switched off.
  engine::PointerEventData e;
  // With needVertical set, the sign of y decides: -8 stays with the own area, +8 goes to the outer
  // one. The handlers are called directly, without pointer or frame.
  e.delta = Vector2(0, -8);
  byPath->OnBeginDrag(e);
  EXPECT_FALSE(byPath->isStart);
  EXPECT_TRUE(inner->vertical);
  e.delta = Vector2(0, 8);
  byPath->OnBeginDrag(e);
  EXPECT_TRUE(byPath->isStart);
  EXPECT_FALSE(inner->vertical);
  byPath->OnEndDrag(e);
  // Cleared by hand because the drag just begun was handed over. With the flag false, OnEndDrag
  // treats the drag as the own area's and switches vertical scrolling back on.
  byPath->isStart = false;
  byPath->OnEndDrag(e);
  EXPECT_TRUE(inner->vertical) << "an inner drag's end restores the switches";
}

// A carousel of five items under a wall clock that follows the manual clock.
class CarouselItemTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The source captures this fixture, so TearDown has to replace it; otherwise the global clock
    // would call into a destroyed object.
    engine::DateTime::SetUtcNowSource([this] { return start.AddSeconds(engine::Time::realtimeSinceStartup()); });
    RectTransform* viewRect = Rect("carousel", Vector2(1000, 300), nullptr, false);
    view = viewRect->gameObject()->AddComponent<engine::EnhanceScrollView>();
    view->cellWidth = 200;
    for (int i = 0; i < 5; ++i) {
      auto* item = Rect("item", Vector2(150, 150), viewRect)->gameObject()->AddComponent<vantaro::UGUIEnhanceItem>();
      item->SetAction([this](int index) { calls.push_back(index); }, i);
      items.push_back(item);
    }
    Step();
    // Drops any reports made while the carousel settled, so a test sees just the calls it causes.
    calls.clear();
  }
  void TearDown() override {
    engine::DateTime::SetUtcNowSource({});
    WidgetTest::TearDown();
  }
  // Presses item 1 (200 right of the centre), holds `seconds`, moves by `moved`, releases.
  void Tap(double seconds, float moved) {
    pointer().Press(Vector2(1160, 540));
    Step();
    Step(seconds);
    if (moved != 0.0f) {
      pointer().MoveTo(Vector2(1160 + moved, 540));
      Step();
    }
    pointer().Release();
    Step();
  }
  engine::DateTime start{2026, 1, 1};
  engine::EnhanceScrollView* view = nullptr;
  std::vector<vantaro::UGUIEnhanceItem*> items;
  std::vector<int> calls;
};

TEST_F(CarouselItemTest, ItemsAreNamedPlacedAndDrawnByDepth) {
  EXPECT_EQ(items[3]->gameObject()->name(), "3");
  EXPECT_EQ(view->GetCurrentItem(), items[0]);
  EXPECT_NEAR(items[1]->transform()->localPosition().x, 200.0f, 1e-3f);
  EXPECT_NEAR(items[3]->transform()->localPosition().x, -400.0f, 1e-3f);
  EXPECT_EQ(items[0]->transform()->GetSiblingIndex(), 4) << "the centre item is drawn last";
  struct Case {
    float value, count;
    int index;
  };
  // The index is value times count, rounded down: 0.99 * 4 = 3.96 gives 3, and 0.3 * 5 = 1.5 gives
  // 1. A value below 1 therefore stays below count.
  for (const Case& c : {Case{0.5f, 4, 2}, Case{0.0f, 4, 0}, Case{0.99f, 4, 3}, Case{0.3f, 5, 1}}) {
    items[2]->SetItemDepth(c.value, 5, c.count);
    EXPECT_EQ(items[2]->transform()->GetSiblingIndex(), c.index) << c.value;
  }
}

TEST_F(CarouselItemTest, AQuickStillPressIsATapThatCentresTheItem) {
  Tap(0.2, 0);
  EXPECT_EQ(calls, (std::vector<int>{1, 1})) << "once as the new centre, once as the tap";
  RunFrames(60);
  EXPECT_EQ(view->GetCurrentItem(), items[1]);
  EXPECT_NEAR(items[1]->transform()->localPosition().x, 0.0f, 1e-3f);
}

TEST_F(CarouselItemTest, ALongPressOrAMovedPressIsNoTap) {
  Tap(0.6, 0);
  Tap(0.2, 12);
  RunFrames(60);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(view->GetCurrentItem(), items[0]);
}

TEST_F(CarouselItemTest, SelectStateReportsOnlyBecomingTheCentre) {
  items[4]->SetSelectState(true);
  items[4]->SetSelectState(false);
  EXPECT_EQ(calls, std::vector<int>{4});
}

TEST_F(CarouselItemTest, DraggingTheSurfaceTurnsTheCarouselAndSnapsToTheNearestItem) {
  // Added to the canvas after the carousel, so it lies on top and takes the pointer instead of the
  // items.
  auto* surface = Rect("surface", Vector2(1920, 1080))->gameObject()->AddComponent<vantaro::DragEnhanceView>();
  DragTo(Vector2(960, 540), Vector2(800, 540), 4);
  EXPECT_NEAR(view->curHorizontalValue(), 0.5f, 1e-6f) << "no carousel set: nothing moves";
  pointer().Release();
  Step();
  surface->SetScrollView(view);
  DragTo(Vector2(960, 540), Vector2(700, 540), 4);  // 260 pixels to the left: 0.26 of a turn
  EXPECT_NEAR(view->curHorizontalValue(), 0.24f, 1e-4f);
  pointer().Release();
  RunFrames(60);
  // Item 1 sat at 0.7 and is now at 0.44: the nearest to the centre.
  EXPECT_EQ(view->GetCurrentItem(), items[1]);
  // The snap covers the remaining 0.5 - 0.44 = 0.06, so the value ends at 0.24 + 0.06 = 0.3.
  EXPECT_NEAR(view->curHorizontalValue(), 0.3f, 1e-4f);
  EXPECT_EQ(calls, std::vector<int>{1});
}

class FlipTest : public widgets_test::WidgetTest {};

TEST_F(FlipTest, NarrowsCallsBackWidensAndCallsBackAtDelayPlusDurations) {
  auto* card = Rect("card", Vector2(100, 100));
  auto* flip = card->gameObject()->AddComponent<vantaro::FlipAnimation>();
  EXPECT_FLOAT_EQ(flip->duration, 0.3f);
  const double t0 = engine::Time::time();
  double flipped = -1, done = -1;
  float scaleAtFlip = -1;
  // The scale is read inside the callback because the card widens right afterwards and a later
  // read would miss the zero.
  flip->Play([&] { flipped = engine::Time::time() - t0, scaleAtFlip = card->localScale().x; },
             [&] { done = engine::Time::time() - t0; }, 1.0f);
  float quarter = -1;  // the scale a quarter of the way into the narrowing (1.075 s)
  for (int i = 0; i < 100; ++i) {
    Step(0.025);
    // Step 43 lands on 1.075 s, where (1.075 - 1.0) / 0.3 = 0.25 of the narrowing is done and the
    // scale is 1 - 0.25 * 0.25 = 0.9375. The tolerance absorbs rounding in the summed time; if no
    // frame matched, quarter would stay -1 and fail the check.
    if (std::abs(engine::Time::time() - t0 - 1.075) < 1e-6) quarter = card->localScale().x;
  }
  EXPECT_NEAR(flipped, 1.3, 0.026);
  EXPECT_GE(flipped, 1.3 - 1e-6);
  EXPECT_NEAR(done, 1.6, 0.026);
  EXPECT_GE(done, 1.6 - 1e-6);
  EXPECT_FLOAT_EQ(scaleAtFlip, 0.0f);
  EXPECT_NEAR(quarter, 1.0f - 0.0625f, 0.02f) << "quadratic ease-in";
  EXPECT_FLOAT_EQ(card->localScale().x, 1.0f);
}

TEST_F(FlipTest, WithoutCallbacksItStillAnimatesAndDestroyingKillsIt) {
  auto* card = Rect("card", Vector2(100, 100));
  auto* flip = card->gameObject()->AddComponent<vantaro::FlipAnimation>();
  flip->Play({}, {}, 0.0f);
  // At 60 frames a second this is 0.15 s, half of the narrowing, where the scale is about 1 - 0.25
  // = 0.75.
  RunFrames(9);
  EXPECT_LT(card->localScale().x, 0.9f);
  RunFrames(60);
  EXPECT_FLOAT_EQ(card->localScale().x, 1.0f);

  bool called = false;
  flip->Play([&] { called = true; }, [&] { called = true; }, 0.1f);
  // This copy of the handle outlives the component, so the sequence can still be queried after the
  // card is gone.
  auto sequence = flip->sequence;
  RunFrames(3);
  // At 60 frames a second only 0.05 s of the 0.1 s delay has passed, so neither callback has been
  // due yet.
  engine::Object::Destroy(card->gameObject());
  RunFrames(60);
  EXPECT_FALSE(called);
  EXPECT_FALSE(sequence->IsActive());
  EXPECT_FALSE(sequence->IsComplete());
}

}  // namespace
