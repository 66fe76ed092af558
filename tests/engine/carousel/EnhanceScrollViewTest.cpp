/*
 * Tests the carousel through the public calls that buttons, clicks and drags would make, then
 * reads where the items ended up. The fixture builds a ring of four recording items under one view
 * and steps a frame so that the view lays them out. Turns glide over several frames, so the tests
 * run frames before they check positions, while the current item changes as soon as the turn is
 * asked for.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/carousel/EnhanceScrollView.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventData.h"
#include "tests/support/Harness.h"

namespace {

using engine::EnhanceItem;
using engine::EnhanceScrollView;
using engine::GameObject;

// Stands in for a visible item and keeps what the view tells it: the latest depth, and every
// selection state in order, so that a repeated or missing notice can be seen.
class Recorder : public EnhanceItem {
 public:
  std::string typeName() const override { return "Recorder"; }
  void SetItemDepth(float depth, int, float) override { lastDepth = depth; }
  void SetSelectState(bool isCenter) override { states.push_back(isCenter); }
  float lastDepth = -1;
  std::vector<bool> states;
};

class CarouselTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    auto* go = GameObject::Create("carousel");
    view = go->AddComponent<EnhanceScrollView>();
    // Set before the first Step, as the layout made in that frame depends on them.
    view->cellWidth = 100;
    view->startCenterIndex = 2;
    for (int i = 0; i < 4; ++i) {
      auto* child = GameObject::Create("item");
      child->transform()->SetParent(go->transform(), false);
      items.push_back(child->AddComponent<Recorder>());
    }
    Step();
  }
  float X(int i) const { return items[static_cast<size_t>(i)]->transform()->localPosition().x; }
  EnhanceScrollView* view = nullptr;
  std::vector<Recorder*> items;
};

TEST(EnhanceCurve, PiecewiseLinearAndFlatOutside) {
  // A peak of 1 at 0.5: 0.25 is halfway up the first segment and 0.75 halfway down the second, so
  // both give 0.5.
  engine::EnhanceCurve c{{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}};
  EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.5f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.75f), 0.5f);
  EXPECT_FLOAT_EQ(c.Evaluate(-1.0f), 0.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(2.0f), 0.0f);
  EXPECT_FLOAT_EQ(engine::EnhanceCurve{}.Evaluate(0.3f), 0.0f);
}

TEST_F(CarouselTest, TheStartItemIsTheCentreInFrontAndTheOthersSpreadAround) {
  EXPECT_EQ(view->GetCurrentItem(), items[2]);
  EXPECT_NEAR(X(2), 0.0f, 1e-3f);
  EXPECT_NEAR(X(3), 100.0f, 1e-3f);
  EXPECT_NEAR(X(1), -100.0f, 1e-3f);
  // In a ring of four, item 0 is two steps from item 2 either way round; it is placed on the left,
  // at 2 * -100.
  EXPECT_NEAR(X(0), -200.0f, 1e-3f);
  EXPECT_FLOAT_EQ(items[2]->lastDepth, 1.0f);
  EXPECT_LT(items[0]->lastDepth, items[1]->lastDepth);
  // Exactly one notice each after the first frame.
  EXPECT_EQ(items[2]->states, std::vector<bool>{true});
  EXPECT_EQ(items[0]->states, std::vector<bool>{false});
  EXPECT_FLOAT_EQ(items[2]->transform()->localScale().x, 1.0f);
}

TEST_F(CarouselTest, ButtonsAndClicksGlideTheShortWayRound) {
  view->OnBtnRightClick();
  EXPECT_TRUE(view->isGliding());
  EXPECT_EQ(view->GetCurrentItem(), items[3]);
  EXPECT_EQ(items[2]->states.back(), false);
  RunFrames(30);
  EXPECT_FALSE(view->isGliding());
  EXPECT_NEAR(X(3), 0.0f, 1e-3f);
  // From item 3, item 0 is one step further round, not three back.
  const float before = view->curHorizontalValue();
  items[0]->OnClickEnhanceItem();
  RunFrames(30);
  // One step is 1 / 4 = 0.25 of a turn, and turning to the right lowers the value.
  EXPECT_NEAR(view->curHorizontalValue(), before - 0.25f, 1e-4f);
  EXPECT_NEAR(X(0), 0.0f, 1e-3f);
  view->OnBtnLeftClick();
  RunFrames(30);
  EXPECT_EQ(view->GetCurrentItem(), items[3]);
}

TEST_F(CarouselTest, DraggingTurnsAndTheEndSnapsToTheNearest) {
  engine::PointerEventData e;
  // 0.3 of a turn is 1.2 steps, so the nearest item is one step on, item 3.
  e.delta = engine::Vector2(-300, 0);  // 0.3 of a turn with the default factor
  view->OnDragEnhanceViewMove(e);
  EXPECT_FALSE(view->isGliding());
  view->OnDragEnhanceViewEnd();
  RunFrames(30);
  EXPECT_EQ(view->GetCurrentItem(), items[3]);
  EXPECT_NEAR(X(3), 0.0f, 1e-3f);
}

TEST_F(CarouselTest, DestroyingTheViewMidGlideStopsQuietly) {
  view->OnBtnRightClick();
  // Lets the glide get under way, so that its tween is running when the view is destroyed.
  Step();
  ASSERT_EQ(engine::Tweens::TotalActiveTweens(), 1);
  engine::Object::Destroy(view->gameObject());
  RunFrames(2);
  EXPECT_EQ(engine::Tweens::TotalActiveTweens(), 0) << "the glide ends with its view";
}

}  // namespace
