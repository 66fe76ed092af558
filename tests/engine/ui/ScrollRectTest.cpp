#include <gtest/gtest.h>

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
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

class ScrollRectTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    auto* canvas = testsupport::MakeUiCanvas();
    auto* viewGo = GameObject::Create("view");
    view = viewGo->AddComponent<RectTransform>();
    view->SetParent(canvas->rectTransform(), false);
    view->SetSizeDelta(Vector2(400, 300));
    view->SetPosition(Vector3(500, 500, 0));
    viewGo->AddComponent<engine::Image>();
    scroll = viewGo->AddComponent<engine::ScrollRect>();
    content = GameObject::Create("content")->AddComponent<RectTransform>();
    content->SetParent(view, false);
    content->SetAnchorMin(Vector2(0, 0));
    content->SetAnchorMax(Vector2(0, 1));
    content->SetPivot(Vector2(0, 0.5f));
    content->SetSizeDelta(Vector2(1200, 0));
    content->SetAnchoredPosition(Vector2(0, 0));
    scroll->content = content;
    scroll->vertical = false;
  }
  void Drag(const Vector2& from, const Vector2& to, int steps) {
    pointer().Press(from);
    Step();
    for (int i = 1; i <= steps; ++i) {
      pointer().MoveTo(from + (to - from) * (static_cast<float>(i) / steps));
      Step();
    }
  }
  RectTransform* view = nullptr;
  RectTransform* content = nullptr;
  engine::ScrollRect* scroll = nullptr;
};

TEST_F(ScrollRectTest, ADragMovesTheContentAndInertiaCarriesItOn) {
  Drag(Vector2(500, 500), Vector2(300, 520), 10);
  // The drag starts once the pointer is 10 px from the press, and follows it from there; only the
  // horizontal axis scrolls.
  EXPECT_NEAR(content->anchoredPosition().x, -180.0f, 1e-3f);
  EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1e-3f);
  EXPECT_TRUE(scroll->dragging());
  pointer().Release();
  Step();
  EXPECT_FALSE(scroll->dragging());
  EXPECT_LT(scroll->velocity.x, -100.0f);
  const float released = content->anchoredPosition().x;
  RunFrames(30);
  EXPECT_LT(content->anchoredPosition().x, released - 20.0f);
  RunFrames(600);
  EXPECT_EQ(scroll->velocity, Vector2::zero());
  EXPECT_GE(content->anchoredPosition().x, -800.0f - 1e-3f) << "elastic bounds hold it inside";
}

TEST_F(ScrollRectTest, ElasticityPullsOverdraggedContentBack) {
  scroll->inertia = false;
  Drag(Vector2(500, 500), Vector2(700, 500), 5);
  const float pulled = content->anchoredPosition().x;
  EXPECT_GT(pulled, 0.0f);
  EXPECT_LT(pulled, 190.0f) << "past the bounds the content lags behind the pointer";
  pointer().Release();
  RunFrames(120);
  EXPECT_NEAR(content->anchoredPosition().x, 0.0f, 0.01f);

  scroll->movementType = engine::ScrollRect::MovementType::Clamped;
  Drag(Vector2(500, 500), Vector2(700, 500), 5);
  EXPECT_NEAR(content->anchoredPosition().x, 0.0f, 1e-3f);
  pointer().Release();
  Step();
}

TEST_F(ScrollRectTest, NormalizedPositionAndDirectHandlers) {
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.0f, 1e-5f);
  scroll->SetHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(content->anchoredPosition().x, -400.0f, 1e-3f);
  scroll->SetNormalizedPosition(Vector2(1, 0));
  EXPECT_NEAR(content->anchoredPosition().x, -800.0f, 1e-3f);
  EXPECT_NEAR(scroll->normalizedPosition().x, 1.0f, 1e-5f);

  // Another component hands a drag over.
  Vector2 changed(-1, -1);
  scroll->onValueChanged.AddListener([&](Vector2 v) { changed = v; });
  engine::PointerEventData data;
  data.position = Vector2(500, 500);
  scroll->OnInitializePotentialDrag(data);
  scroll->OnBeginDrag(data);
  data.position = Vector2(600, 500);
  scroll->OnDrag(data);
  scroll->OnEndDrag(data);
  EXPECT_NEAR(content->anchoredPosition().x, -700.0f, 1e-3f);
  EXPECT_NEAR(changed.x, 0.875f, 1e-4f);
}

}  // namespace
