/*
 * Drives a scrolling list that creates objects just for the rows in view and reuses them as the
 * content moves. The fixture builds a canvas, a view with a ScrollRect, its content and one
 * inactive row template, and must do so before the list is initialised with an item callback.
 * Scrolling by drag or by index shifts the content's anchored position; from that offset and the
 * item sizes the list works out which indices to show. The tests compare these sets, the number of
 * objects created and the number of callback calls with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/listview/LoopListView2.h"
#include "engine/listview/LoopListViewItem2.h"
#include "engine/object/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "tests/support/Harness.h"
#include "tests/support/UiCanvas.h"

namespace {

using engine::GameObject;
using engine::LoopListView2;
using engine::LoopListViewItem2;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

class LoopListViewTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // Assembles the hierarchy and leaves the list without items. Call it before Init or
  // InitListView, since both use the list pointer and the template registered here.
  void Build(engine::ListItemArrangeType arrange, const Vector2& viewSize, const Vector2& rowSize) {
    auto* canvas = testsupport::MakeUiCanvas();
    auto* viewGo = GameObject::Create("tray");
    view = viewGo->AddComponent<RectTransform>();
    view->SetParent(canvas->rectTransform(), false);
    view->SetSizeDelta(viewSize);
    view->SetPosition(Vector3(960, 540, 0));
    viewGo->AddComponent<engine::Image>();
    scroll = viewGo->AddComponent<engine::ScrollRect>();
    // Without inertia the content stops where the drag leaves it, so offsets can be compared
    // exactly after the pointer is released.
    scroll->inertia = false;
    content = GameObject::Create("content")->AddComponent<RectTransform>();
    content->SetParent(view, false);
    scroll->content = content;
    list = viewGo->AddComponent<LoopListView2>();
    list->ArrangeType = arrange;

    auto* row = GameObject::Create("Row");
    row->AddComponent<RectTransform>()->SetSizeDelta(rowSize);
    row->AddComponent<engine::Image>();
    // The template is only a source for copies and must not appear as a row itself.
    row->SetActive(false);
    list->ItemPrefabDataList.push_back({row, 0.0f, 0});
  }
  // Installs a callback that counts its calls and stamps the requested index on the item. The
  // stamp shows whether a recycled object was filled again for its new index.
  void Init(int count) {
    list->InitListView(count, [this](LoopListView2* l, int index) -> LoopListViewItem2* {
      ++calls;
      LoopListViewItem2* item = l->NewListViewItem("Row");
      item->UserIntData1 = index;
      return item;
    });
  }
  // Collects the indices as a set, so the tests do not depend on the order in which the list keeps
  // its shown items.
  std::set<int> Shown() const {
    std::set<int> out;
    for (int i = 0; i < list->ShownItemCount(); ++i) out.insert(list->GetShownItemByIndex(i)->ItemIndex);
    return out;
  }
  RectTransform* view = nullptr;
  RectTransform* content = nullptr;
  engine::ScrollRect* scroll = nullptr;
  LoopListView2* list = nullptr;
  int calls = 0;
};

TEST_F(LoopListViewTest, AThousandItemsMakeOnlyTheShownOnesAndRecycleThemWhileScrolling) {
  Build(engine::ListItemArrangeType::TopToBottom, Vector2(400, 500), Vector2(400, 100));
  Init(1000);
  // A view 500 high over rows of 100 shows exactly five. Row 5 starts right at the lower edge and
  // is not included.
  EXPECT_EQ(Shown(), (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(list->CreatedItemCount(), 5);
  // The content is as long as all 1000 rows together, 1000 * 100, although only five objects
  // exist.
  EXPECT_NEAR(content->rect().height, 100000.0f, 1e-2f);
  for (int i = 0; i < list->ShownItemCount(); ++i) {
    LoopListViewItem2* item = list->GetShownItemByIndex(i);
    EXPECT_EQ(item->UserIntData1, item->ItemIndex);
    // Rows run downwards from the content's top, so y is negative: row 3 sits at -300.
    EXPECT_NEAR(item->CachedRectTransform()->anchoredPosition().y, -100.0f * item->ItemIndex, 1e-3f);
  }

  // A finger drags the list up: the drag begins at the first move past the 10 px threshold (20 px
  // up) and follows the finger from there, 240 more.
  pointer().Press(Vector2(960, 540));
  Step();
  // Each move gets its own step, so the drag is processed as a series of small moves. From 560,
  // where it begins, to 800 gives the 240 expected below.
  for (int y = 560; y <= 800; y += 20) {
    pointer().MoveTo(Vector2(960, static_cast<float>(y)));
    Step();
  }
  EXPECT_NEAR(content->anchoredPosition().y, 240.0f, 1e-3f);
  // Offset 240 shows the range 240 to 740. Row 2 (200 to 300) and row 7 (700 to 800) are both cut
  // by an edge, so six rows are needed instead of five.
  EXPECT_EQ(Shown(), (std::set<int>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(list->CreatedItemCount(), 6) << "two rows went back to the pool and came out again";
  pointer().Release();
  Step();

  // Far down the list the same six objects serve.
  list->MovePanelToItemIndex(500, 0);
  // Row 500 is aligned with the top edge, so five whole rows fill the view and one of the six
  // objects is spare.
  EXPECT_EQ(Shown(), (std::set<int>{500, 501, 502, 503, 504}));
  EXPECT_EQ(list->CreatedItemCount(), 6);
  LoopListViewItem2* item = list->GetShownItemByItemIndex(502);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->UserIntData1, 502);
  EXPECT_NEAR(item->CachedRectTransform()->anchoredPosition().y, -50200.0f, 1e-2f);
  EXPECT_EQ(list->GetShownItemByItemIndex(10), nullptr);
  // The spare object stays a child of the content and is merely deactivated, hence six children
  // with one inactive.
  EXPECT_EQ(content->childCount(), 6);
  int inactive = 0;
  for (engine::Transform* child : content->children()) inactive += child->gameObject()->activeSelf() ? 0 : 1;
  EXPECT_EQ(inactive, 1);
}

TEST_F(LoopListViewTest, ItemCountChangesKeepTheScrollPositionAndRefreshAsksAgain) {
  Build(engine::ListItemArrangeType::TopToBottom, Vector2(400, 500), Vector2(400, 100));
  Init(20);
  // Puts row 3 at the top, an offset of 3 * 100 = 300.
  list->MovePanelToItemIndex(3, 0);
  EXPECT_EQ(Shown(), (std::set<int>{3, 4, 5, 6, 7}));
  const int before = calls;
  // Passing false keeps the offset. Rows 3 to 7 still exist among 19 items, so the callback is not
  // asked again.
  list->SetListItemCount(19, false);
  EXPECT_NEAR(content->anchoredPosition().y, 300.0f, 1e-3f);
  EXPECT_EQ(calls, before) << "shown items stay";
  list->RefreshAllShownItem();
  // A refresh asks for each of the five shown rows once, even though their indices are unchanged.
  EXPECT_EQ(calls, before + 5);
  EXPECT_EQ(Shown(), (std::set<int>{3, 4, 5, 6, 7}));
  list->SetListItemCount(5, false);
  // Five rows end at 500, so from offset 300 only rows 3 and 4 are left to show.
  EXPECT_EQ(Shown(), (std::set<int>{3, 4})) << "the view still starts at 300";
  list->SetListItemCount(20, false);
  list->MovePanelToItemIndex(14, 0);
  // Row 14 put the offset at 1400, far beyond the 500 that five rows fill. Since false keeps it
  // there, the view is empty until the next call passes true and returns to the top.
  list->SetListItemCount(5, false);
  EXPECT_EQ(Shown(), std::set<int>{}) << "scrolled past the end: nothing";
  list->SetListItemCount(5, true);
  EXPECT_EQ(Shown(), (std::set<int>{0, 1, 2, 3, 4}));
  list->SetListItemCount(0);
  EXPECT_EQ(list->ShownItemCount(), 0);
}

TEST_F(LoopListViewTest, HorizontalItemsOfTheirOwnSizesAndSnapDistances) {
  Build(engine::ListItemArrangeType::LeftToRight, Vector2(1000, 300), Vector2(200, 300));
  list->InitListView(50, [](LoopListView2* l, int index) -> LoopListViewItem2* {
    // A null result leaves that index without an item and does not stop the list, which goes on to
    // item 8 below.
    if (index == 7) return nullptr;  // no item there
    LoopListViewItem2* item = l->NewListViewItem("Row");
    item->CachedRectTransform()->SetSizeDelta(Vector2(index == 1 ? 100.0f : 200.0f, 300));
    // Comes after the resize, so that the list can take up the new width when it places the items
    // that follow.
    l->OnItemSizeChanged(index);
    return item;
  });
  EXPECT_EQ(Shown(), (std::set<int>{0, 1, 2, 3, 4, 5}));
  // Widths 200 and 100 come before item 2, so it starts at 300. Items 3 to 5 follow at 500, 700
  // and 900, and the last is cut by the view's edge at 1000.
  EXPECT_NEAR(list->GetShownItemByItemIndex(2)->CachedRectTransform()->anchoredPosition().x, 300.0f, 1e-3f);
  EXPECT_NEAR(list->GetShownItemByItemIndex(5)->CachedRectTransform()->anchoredPosition().x, 900.0f, 1e-3f);
  list->UpdateAllShownItemSnapData();
  // The view's centre is 500 from its left edge; item 2 spans 300..500.
  EXPECT_NEAR(list->GetShownItemByItemIndex(2)->DistanceWithViewPortSnapCenter, -100.0f, 1e-3f);
  // Item 3 spans 500 to 700 with its centre at 600, which is 100 past the view's centre. The sign
  // tells the side: negative is before the centre, positive after it.
  EXPECT_NEAR(list->GetShownItemByItemIndex(3)->DistanceWithViewPortSnapCenter, 100.0f, 1e-3f);
  list->MovePanelToItemIndex(6, 0);
  EXPECT_EQ(list->GetShownItemByItemIndex(7), nullptr);
  EXPECT_NE(list->GetShownItemByItemIndex(8), nullptr);
  // Item 6 starts at 200 + 100 + 4 * 200 = 1100. The content moves left to bring it to the edge,
  // so x is negative here, while y was positive in the vertical list.
  EXPECT_NEAR(content->anchoredPosition().x, -1100.0f, 1e-3f);
  EXPECT_EQ(list->NewListViewItem("Missing"), nullptr);
  EXPECT_TRUE(log().Contains("no item template named 'Missing'"));
}

}  // namespace
