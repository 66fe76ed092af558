// The time ruler: slots and labels, following the clock, dragging and fast motion.
#include "orbit/TimeLine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "orbit/OrbitViewComponents.h"
#include "tests/orbit/ViewTesting.h"
#include "tests/support/Harness.h"
#include "tests/support/UiCanvas.h"

namespace vantaro {
namespace {

using engine::DateTime;

// A ruler 800 x 100 in the middle of the screen (slots of 100), with 13 labelled slots.
std::string RulerPrefab() {
  // Slots, object paths and text paths are built in one loop, so entry i of items and of timeTexts
  // names the same slot. The comma goes in front of each entry but the first, which keeps the JSON
  // arrays free of a trailing comma. A path picks an object by its place under Ruler, and "#Text"
  // after it picks the component on that object.
  std::string slots, items, texts;
  for (int i = 0; i < 13; ++i) {
    const std::string name = "Slot" + std::to_string(i);
    slots += std::string(i ? "," : "") + R"({"name": ")" + name +
             R"(", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]})";
    items += std::string(i ? "," : "") + "\"Ruler/Content/" + name + "\"";
    texts += std::string(i ? "," : "") + "\"Ruler/Content/" + name + "#Text\"";
  }
  return R"({"name": "Ruler",
    "transform": {"type": "RectTransform", "fields": {"sizeDelta": {"x": 800, "y": 100}}},
    "components": [{"type": "Image"},
                   {"type": "TimeLine", "fields": {"items": [)" +
         items + R"(], "timeTexts": [)" + texts + R"(], "s_rect": "Ruler/Content"}}],
    "children": [{"name": "Content", "transform": {"type": "RectTransform"}, "children": [)" +
         slots + "]}]}";
}

// Builds the ruler from the prefab on an overlay canvas, with the device clock held at 10:25.
// Tests move the clock by hand and run frames separately, so clock time and frame time are
// independent here.
class TimeLineTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  TimeLineTest() {
    // Both registrations come before InstantiateFromJson, which has to find the Text, Image and
    // TimeLine types by name.
    engine::RegisterUiComponents();
    RegisterOrbitViewComponents();
    auto* canvas = testsupport::MakeUiCanvas();
    canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    clock.Set(DateTime(2024, 5, 1, 10, 25, 0));
    ruler = engine::InstantiateFromJson(RulerPrefab(), canvas->transform())->GetComponent<TimeLine>();
  }
  std::string Label(int i) const { return ruler->timeTexts.at(static_cast<size_t>(i))->text; }
  float ContentX() const { return ruler->s_rect->anchoredPosition().x; }
  void Init() {
    // The first callback counts drag starts, the second records each time the ruler reports, so a
    // test can check both the number of reports and their values.
    ruler->Init([this] { ++starts; }, [this](DateTime t) { reports.push_back(t); });
  }

  testing::StillClock clock;
  TimeLine* ruler = nullptr;
  int starts = 0;
  std::vector<DateTime> reports;
};

// The ruler is 800 wide, so an eighth is 100. The width is already set before Init, while the
// labels stay empty.
TEST_F(TimeLineTest, SlotsAreAnEighthOfTheRulerAndIdleUntilInit) {
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(ruler->itemWidth, 100.0f);
  ASSERT_EQ(ruler->items.size(), 13u);
  for (const auto& item : ruler->items) {
    auto* layout = item->gameObject()->GetComponent<engine::LayoutElement>();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->minWidth, 100.0f);
    EXPECT_EQ(layout->minHeight, 100.0f);
  }
  EXPECT_TRUE(ruler->isPause);
  // Five frames of 0.25 s make 1.25 s, longer than the one-second refresh, so a ruler that ran
  // before Init would have filled its labels by now.
  RunFrames(5, 0.25);
  EXPECT_EQ(Label(6), "") << "nothing moves until Init";
}

TEST_F(TimeLineTest, LabelsAroundTheCentreSlot) {
  Init();
  // 10:25 is 37500 s into the day, and 37500 / 600 = 62.5: slot 62 is in the centre and the
  // content is shifted left by half of 100. Label i shows slot 62 + (i - 6), so label 0 is slot
  // 56, or 09:20.
  EXPECT_EQ(ruler->indexInDay, 62);
  EXPECT_FLOAT_EQ(ContentX(), -50.0f) << "half of the current slot has passed";
  EXPECT_EQ(Label(6), "10:20");
  EXPECT_EQ(Label(0), "09:20");
  EXPECT_EQ(Label(7), "10:30");
  EXPECT_EQ(Label(12), "11:20");
  EXPECT_EQ(ruler->GetCenterTimeString(), "10:25");

  // Just after midnight the slots before it belong to yesterday.
  ruler->SetTime(DateTime(2024, 5, 1, 0, 5, 0));
  // The centre index is 0 here, so label 5 is index -1. It wraps to the last slot of the day,
  // 23:50, and gets the day mark (-1).
  EXPECT_EQ(Label(6), "00:00");
  EXPECT_EQ(Label(5), "23:50(-1)");
  EXPECT_EQ(Label(0), "23:00(-1)");
  EXPECT_EQ(Label(7), "00:10");
  ruler->SetTime(DateTime(2024, 5, 1, 23, 55, 0));
  // 23:55 lies in slot 143, the last of the day, so label 7 is index 144 and wraps to 00:00 with
  // (+1).
  EXPECT_EQ(Label(7), "00:00(+1)");
  EXPECT_EQ(ruler->GetCenterTimeString(), "23:55");
  EXPECT_TRUE(reports.empty()) << "SetTime reports nothing";
}

TEST_F(TimeLineTest, ScaleSixMakesASlotAnHour) {
  Init();
  ruler->curTimeScale = 6;
  // Setting curTimeScale alone is not enough; SetTimeScale derives the step, 6 * 600 = 3600 s, and
  // lays the slots out again. 10:25 is then 1500 s into slot 10, which shifts the content by 100 *
  // 1500 / 3600, about 41.7.
  ruler->SetTimeScale();
  EXPECT_EQ(ruler->stepSeconds, 3600);
  EXPECT_EQ(ruler->indexInDay, 10);
  EXPECT_NEAR(ContentX(), -100.0f * 1500.0f / 3600.0f, 1e-3);
  EXPECT_EQ(Label(6), "10:00");
  EXPECT_EQ(Label(7), "11:00");
  EXPECT_EQ(Label(0), "04:00");
  EXPECT_EQ(Label(12), "16:00");

  // Zero and negative scales give no usable step, and 4000000 * 600 = 2.4e9 is beyond a 32-bit
  // int. Each is refused with the earlier step kept.
  for (int bad : {0, -1, 4000000}) {
    ruler->curTimeScale = bad;
    EXPECT_THROW(ruler->SetTimeScale(), std::invalid_argument) << bad;
    EXPECT_EQ(ruler->stepSeconds, 3600);
  }
}

TEST_F(TimeLineTest, FollowsTheClockOnceASecondWithoutReporting) {
  Init();
  clock.Set(DateTime(2024, 5, 1, 10, 31, 0));
  Step(0.25);
  EXPECT_EQ(Label(6), "10:30") << "the timer starts full";
  clock.Set(DateTime(2024, 5, 1, 10, 41, 0));
  // Three frames add 0.75 s since the last refresh, so the label still shows the old slot although
  // the clock has moved on. The fourth frame completes the second.
  RunFrames(3, 0.25);
  EXPECT_EQ(Label(6), "10:30");
  Step(0.25);
  EXPECT_EQ(Label(6), "10:40");
  EXPECT_TRUE(reports.empty());

  // Eight paused frames are two seconds, enough for two refreshes if the pause did not hold them
  // back.
  ruler->SetIsPause(true);
  clock.Set(DateTime(2024, 5, 1, 12, 0, 0));
  RunFrames(8, 0.25);
  EXPECT_EQ(Label(6), "10:40");
  ruler->SetIsPause(false);
  Step(0.25);
  EXPECT_EQ(Label(6), "12:00") << "resumed: at the current time on the next frame";
}

TEST_F(TimeLineTest, DraggingMovesTheCentreOneStepPerSlotWidth) {
  Init();
  // Each pointer change is followed by a Step, because the event system handles input during a
  // frame; two moves without a frame between them would count as one.
  pointer().Press({960, 540});
  Step();
  pointer().MoveTo({940, 540});  // past the drag threshold
  Step();
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(ruler->isPause);
  ASSERT_FALSE(reports.empty());
  // Taken after the move that crossed the threshold, so the distances below count from here and
  // not from the press.
  const DateTime before = ruler->centerTime;
  reports.clear();

  pointer().MoveTo({840, 540});  // one slot to the left
  Step();
  EXPECT_EQ(ruler->centerTime, before.AddSeconds(600));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], ruler->centerTime);

  pointer().MoveTo({865, 540});  // a quarter slot to the right: into the past
  Step();
  // 25 of 100 is a quarter slot, 150 s back from the 600 s gained: 450 s.
  EXPECT_EQ(ruler->centerTime, before.AddSeconds(450));
  pointer().Release();
  Step();
  EXPECT_EQ(starts, 1);

  clock.Set(DateTime(2024, 5, 1, 15, 0, 0));
  RunFrames(8, 0.25);
  EXPECT_EQ(ruler->centerTime, before.AddSeconds(450)) << "held after the drag";
}

// OnDrag is called directly with a fraction of a unit, which the pointer path would not give. The
// expected value divides in float and multiplies in double, in that order, since the comparison is
// exact and another precision could end on a different time.
TEST_F(TimeLineTest, DragStepsAreSinglePrecisionSlotsTimesDoubleSeconds) {
  Init();
  engine::PointerEventData event;
  ruler->curTimeScale = 6;
  ruler->SetTimeScale();
  const DateTime before = ruler->centerTime;
  event.delta = {-1.0f / 3.0f, 0.0f};
  ruler->OnDrag(event);
  const float slots = (1.0f / 3.0f) / 100.0f;
  EXPECT_EQ(ruler->centerTime, before.AddSeconds(static_cast<double>(slots) * 3600.0));
  ruler->OnEndDrag(event);
  // The one report comes from OnDrag; ending the drag adds none.
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(TimeLineTest, FastMotionReportsTenThreeSecondStepsPerFrame) {
  Init();
  ruler->SetIsPause(true);
  ruler->SetAuto(true);
  const DateTime start = ruler->centerTime;
  Step(0.25);
  ASSERT_EQ(reports.size(), 10u);
  // Every step is reported by itself, at 3, 6 and so on up to 30 s after the start. The frame's
  // length of 0.25 s plays no part.
  for (size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i], start.AddSeconds(3.0 * (i + 1))) << i;
  Step(0.25);
  EXPECT_EQ(ruler->centerTime, start.AddSeconds(60)) << "30 s per frame, paused or not";
  ruler->SetAuto(false);
  Step(0.25);
  EXPECT_EQ(reports.size(), 20u);

  // A report that ends fast motion ends the frame's steps.
  ruler->onDrag = [this](DateTime t) {
    reports.push_back(t);
    // The 20 earlier reports make this the third step of the next frame. The remaining seven are
    // dropped, which leaves the centre at 60 + 9 = 69 s.
    if (reports.size() == 23) ruler->SetAuto(false);
  };
  ruler->SetAuto(true);
  Step(0.25);
  EXPECT_EQ(reports.size(), 23u);
  EXPECT_EQ(ruler->centerTime, start.AddSeconds(69));
}

TEST_F(TimeLineTest, CentreTimeAsUnixTime) {
  // Shanghai: the converted epoch is 1970-01-01 08:00 local.
  ruler->SetTime(DateTime(2024, 5, 1, 8, 30, 59, 900));
  // 08:30:59.9 local is 00:30:59.9 UTC, and the fraction is cut off, not rounded up.
  EXPECT_EQ(ruler->GetCenterTimeSp(), 1714523459);
  ruler->SetTime(DateTime(1970, 1, 1, 7, 59, 59, 500));
  // Half a second before the epoch is -0.5, which becomes 0 where rounding down would give -1. The
  // next case, -1.5, becomes -1 in the same way.
  EXPECT_EQ(ruler->GetCenterTimeSp(), 0) << "truncated toward zero";
  ruler->SetTime(DateTime(1970, 1, 1, 7, 59, 58, 500));
  EXPECT_EQ(ruler->GetCenterTimeSp(), -1);
  // Summer clocks too: noon in New York on 1 July is 16:00 UTC.
  ScopedTimeZone newYork("America/New_York");
  ruler->SetTime(DateTime(2024, 7, 1, 12, 0, 0));
  // The offset must be the one in force on the date itself: with New York's winter offset of five
  // hours the result would be 3600 larger.
  EXPECT_EQ(ruler->GetCenterTimeSp(), 1719849600);
}

}  // namespace
}  // namespace vantaro
