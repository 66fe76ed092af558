/*
 * Tests a horizontal pager and a control that scales list items by their distance from the centre.
 * The pager tests build five pages, run a frame to start it, then drag or ask for a page and let
 * frames pass while the strip glides. Page changes and arrivals are collected in two lists, since
 * a change is reported when the target is chosen and an arrival when the glide is done. The
 * scaling tests check the formula alone and then inside a running list view.
 */
#include <vector>

#include "engine/listview/LoopListView2.h"
#include "engine/listview/LoopListViewItem2.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/ScrollRect.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/HorScrollController.h"
#include "widgets/HorizontalScrollScaleCtrl.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using vantaro::HorScrollController;

// Page n is in view when the strip's x is -1000 n, so X() tells which page is shown and how far a
// drag has gone.
class PagerTest : public widgets_test::WidgetTest {
 protected:
  // Five pages of 1000 × 600 in a pager centred on the screen.
  void Build(int startIndex, engine::Vector2Int range = {0, 0}) {
    view = Rect("pager", Vector2(1000, 600));
    strip = Rect("strip", Vector2(0, 600), view, false);
    // Anchors and pivot sit at the left middle, so x = 0 lines the first page up with the pager's
    // left side whatever width the strip is given later.
    strip->SetAnchorMin(Vector2(0, 0.5f));
    strip->SetAnchorMax(Vector2(0, 0.5f));
    strip->SetPivot(Vector2(0, 0.5f));
    for (int i = 0; i < 5; ++i) pages.emplace_back(Rect("page", Vector2(1000, 600), strip, false)->gameObject());
    pager = view->gameObject()->AddComponent<HorScrollController>();
    pager->m_items = pages;
    pager->s_rect = strip;
    pager->startIndex = startIndex;
    // The default range (0, 0) sets no limit: tests that use it can reach page 4.
    pager->minMaxIndex = range;
    // Both handlers are set before the first frame, because the start page is reported during it.
    pager->OnMoveHandler = [this](int i) { moves.push_back(i); };
    pager->OnMoveEndHandler = [this](int i) { arrivals.push_back(i); };
  }
  float X() const { return strip->anchoredPosition().x; }
  // Drags left by `distance` pixels from the screen's centre, slowly at the end; no release.
  void SlowDragLeft(float distance) {
    const Vector2 start(1400, 540);
    // These first 10 pixels only begin the drag and do not move the strip. The distance counts
    // from the point reached here, so 500 ends at 1390 - 500 = 890.
    DragTo(start, start - Vector2(10, 0), 1);   // the drag begins here
    const Vector2 begun = start - Vector2(10, 0);
    MoveTo(begun, begun - Vector2(distance - 10, 0), 10);
    // Two small steps make the last movement slow, so that the release counts as a slow drag and
    // not as a flick.
    MoveTo(begun - Vector2(distance - 10, 0), begun - Vector2(distance, 0), 2);  // 5-pixel steps
  }
  // Long enough for a glide between pages to finish.
  void Settle() { RunFrames(120); }

  RectTransform* view = nullptr;
  RectTransform* strip = nullptr;
  std::vector<engine::Ref<GameObject>> pages;
  HorScrollController* pager = nullptr;
  std::vector<int> moves, arrivals;
};

TEST_F(PagerTest, StartSizesTheStripPlacesThePageAndReportsIt) {
  Build(3);
  Step();
  EXPECT_EQ(pager->itemWidth, 1000.0f);
  // Half of the page width.
  EXPECT_EQ(pager->handMoveMinValue, 500.0f);
  EXPECT_EQ(strip->sizeDelta().x, 5000.0f);
  EXPECT_EQ(X(), -3000.0f);
  EXPECT_EQ(arrivals, std::vector<int>{3});
  auto* element = pages[2]->GetComponent<engine::LayoutElement>();
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->minWidth, 1000.0f);
  EXPECT_EQ(element->minHeight, 600.0f);
}

TEST_F(PagerTest, DragsAreClampedToTheStripAndAFlickPastTheFirstPageStaysThere) {
  Build(0);
  Step();
  arrivals.clear();
  // The strip already stands at its right limit, so 900 pixels to the right must leave it at 0.
  DragTo(Vector2(500, 540), Vector2(1400, 540), 6);  // 150-pixel steps to the right
  EXPECT_EQ(X(), 0.0f);
  pointer().Release();
  Step();
  EXPECT_EQ(pager->curIndex(), 0);
  // The list was not cleared after the start, so this shows two things: starting reports no move,
  // and a release reports one even when the page stays the same.
  EXPECT_EQ(moves, std::vector<int>{0});
  Settle();
  EXPECT_EQ(arrivals, std::vector<int>{0}) << "the arrival is reported once per glide";

  // From the last page, a drag to the left is held at the strip's end and the flick stays there.
  pager->MoveToPage(4);
  Settle();
  DragTo(Vector2(1450, 540), Vector2(470, 540), 5);
  // The limit is the last page's position, -(5 - 1) × 1000.
  EXPECT_EQ(X(), -4000.0f);
  pointer().Release();
  Settle();
  EXPECT_EQ(pager->curIndex(), 4);
}

TEST_F(PagerTest, ASlowDragSettlesOnTheNearestPageHalvesToEven) {
  struct Case {
    int start;
    float expectedX;
    int page;
  };
  Build(0);
  Step();
  // Positions in pages are 1.5, 2.5, 0.3 and 0.7. The two halves both go to page 2, the even
  // neighbour; the others go to the nearer page.
  for (const Case& c : {Case{1, -1500.0f, 2}, Case{2, -2500.0f, 2}, Case{0, -300.0f, 0}, Case{0, -700.0f, 1}}) {
    SCOPED_TRACE(c.expectedX);
    moves.clear();
    arrivals.clear();
    pager->MoveToPage(c.start);
    Settle();
    // Turns the wanted position into a drag length: from page 2 at -2000 to -2500 is 500 to the
    // left.
    SlowDragLeft(-(c.expectedX + 1000.0f * static_cast<float>(c.start)));
    EXPECT_FLOAT_EQ(X(), c.expectedX);
    pointer().Release();
    Step();
    EXPECT_EQ(pager->curIndex(), c.page);
    Settle();
    EXPECT_FLOAT_EQ(X(), -1000.0f * static_cast<float>(c.page));
    EXPECT_EQ(arrivals.back(), c.page);
  }
}

TEST_F(PagerTest, ARangeLimitsPagesAndTheStrip) {
  Build(0, {1, 3});
  Step();
  EXPECT_EQ(pager->curIndex(), 1) << "the start page is clamped into the range";
  pager->SetCurIndex(4);
  // SetCurIndex clamps at both ends, so 4 becomes 3 and -2 becomes 1.
  EXPECT_EQ(pager->curIndex(), 3);
  pager->SetCurIndex(-2);
  EXPECT_EQ(pager->curIndex(), 1);
  Settle();
  DragTo(Vector2(500, 540), Vector2(1400, 540), 6);
  // With a range, the strip is held at the first allowed page, -1000, and not at 0.
  EXPECT_EQ(X(), -1000.0f);
  pointer().Release();
  Settle();
  pager->MoveToPage(3);
  Settle();
  DragTo(Vector2(1450, 540), Vector2(470, 540), 5);
  EXPECT_EQ(X(), -3000.0f);
  pointer().Release();
  Settle();
  EXPECT_EQ(pager->curIndex(), 3);
}

TEST_F(PagerTest, MoveToPageGlidesAndTheCurrentPageDoesNothing) {
  Build(0);
  Step();
  moves.clear();
  arrivals.clear();
  pager->MoveToPage(0);
  Settle();
  EXPECT_TRUE(moves.empty());
  EXPECT_TRUE(arrivals.empty());

  pager->MoveToPage(2);
  // The move is reported inside the call, before any frame; the arrival has to wait for the glide.
  EXPECT_EQ(moves, std::vector<int>{2});
  Step();
  EXPECT_LT(X(), 0.0f);
  EXPECT_GT(X(), -2000.0f) << "a glide, not a jump";
  Settle();
  EXPECT_EQ(X(), -2000.0f);
  EXPECT_EQ(arrivals, std::vector<int>{2});

  // Ten units or fewer away: snaps and reports at the first glide frame.
  strip->SetAnchoredPosition(Vector2(-2990.0f, 0));
  pager->MoveToPage(3);
  Step();
  EXPECT_EQ(X(), -3000.0f);
  EXPECT_EQ(arrivals.back(), 3);
}

TEST_F(PagerTest, SelfCanDragOffIgnoresDrags) {
  Build(0);
  pager->selfCanDrag = false;
  Step();
  moves.clear();
  // 800 pixels is more than half a page and would change the page if drags were accepted.
  DragTo(Vector2(1400, 540), Vector2(600, 540), 5);
  pointer().Release();
  Settle();
  EXPECT_EQ(X(), 0.0f);
  EXPECT_TRUE(moves.empty());
}

TEST(ScaleCtrl, ScaleFallsWithDistanceBetweenOneAndPointFour) {
  struct Case {
    float distance, scale;
  };
  // The scale is 1 - |distance| / 1080 and does not fall below 0.4: 108 gives 0.9, 648 reaches
  // 0.4, and 2000 stays there. The sign does not matter.
  for (const Case& c : {Case{0, 1}, Case{540, 0.5f}, Case{-540, 0.5f}, Case{648, 0.4f}, Case{2000, 0.4f}, Case{108, 0.9f}})
    EXPECT_FLOAT_EQ(vantaro::HorizontalScrollScaleCtrl::ScaleAt(c.distance), c.scale) << c.distance;
}

class ScaleCtrlTest : public widgets_test::WidgetTest {};

TEST_F(ScaleCtrlTest, ShownItemsFirstChildrenScaleByTheirDistanceFromTheSnapCentre) {
  // A view of 1188 (centre 594) with items of 108: item i is 108 i - 540 from the centre.
  RectTransform* view = Rect("tray", Vector2(1188, 200));
  auto* scroll = view->gameObject()->AddComponent<engine::ScrollRect>();
  scroll->content = Rect("content", Vector2(0, 200), view, false);
  auto* list = view->gameObject()->AddComponent<engine::LoopListView2>();
  list->ArrangeType = engine::ListItemArrangeType::LeftToRight;
  RectTransform* row = Rect("Row", Vector2(108, 200), nullptr, false);
  Rect("face", Vector2(108, 200), row, false);
  // The row is a template for the list, so it is hidden; its name must match the one passed to
  // NewListViewItem.
  row->gameObject()->SetActive(false);
  list->ItemPrefabDataList.push_back({row->gameObject(), 0.0f, 0});
  list->InitListView(20, [](engine::LoopListView2* l, int) { return l->NewListViewItem("Row"); });
  auto* ctrl = view->gameObject()->AddComponent<vantaro::HorizontalScrollScaleCtrl>();
  ctrl->mLoopListView = list;
  Step();
  auto faceScale = [&](int index) {
    engine::LoopListViewItem2* item = list->GetShownItemByItemIndex(index);
    // An item that is not shown gives -1, which no expected scale equals, so the check fails
    // instead of following a null pointer.
    return item ? item->transform()->GetChild(0)->localScale() : engine::Vector3(-1, -1, -1);
  };
  EXPECT_EQ(faceScale(0), engine::Vector3(1, 1, 1)) << "scaling is off until SetIsScaler(true)";
  ctrl->SetIsScaler(true);
  Step();
  // Item 0 is 540 left of the centre and item 10 is 540 right of it, so both get 0.5; item 5 is at
  // the centre. Only x and y are scaled.
  EXPECT_EQ(faceScale(0), engine::Vector3(0.5f, 0.5f, 1));
  EXPECT_EQ(faceScale(5), engine::Vector3(1, 1, 1));
  EXPECT_EQ(faceScale(10), engine::Vector3(0.5f, 0.5f, 1));
}

}  // namespace
