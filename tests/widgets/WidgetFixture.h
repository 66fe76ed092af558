#pragma once
// A 1920 × 1080 screen with a canvas (one unit per pixel, centre (960, 540)) and an event system,
// on the harness's manual clock and scripted pointer.
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/Harness.h"
#include "tests/support/UiCanvas.h"
#include "widgets/register_lua.h"

namespace widgets_test {

class WidgetTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    vantaro::InstallWidgets();
    canvas = testsupport::MakeUiCanvas();
    engine::Screen::ResetSafeArea();
  }
  void TearDown() override { engine::Screen::ResetSafeArea(); }
  // A rectangle under `parent` (the canvas when null), centred, of `size`.
  engine::RectTransform* Rect(const char* name, const engine::Vector2& size, engine::RectTransform* parent = nullptr,
                              bool image = true) {
    auto* go = engine::GameObject::Create(name);
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->SetParent(parent ? parent : canvas->rectTransform(), false);
    rect->SetSizeDelta(size);
    if (image) go->AddComponent<engine::Image>();
    return rect;
  }
  // Press at `from`, then move to `to` in `steps` equal steps, one frame each (no release).
  void DragTo(const engine::Vector2& from, const engine::Vector2& to, int steps) {
    pointer().Press(from);
    Step();
    MoveTo(from, to, steps);
  }
  void MoveTo(const engine::Vector2& from, const engine::Vector2& to, int steps) {
    for (int i = 1; i <= steps; ++i) {
      pointer().MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      Step();
    }
  }
  engine::Canvas* canvas = nullptr;
};

}  // namespace widgets_test
