#pragma once
// The scene the drawing tests start from: the renderer installed, a screen of a given size and a
// camera ten units back clearing to a colour, plus helpers for a canvas seen by that camera and
// coloured rectangles on it.
#include <gtest/gtest.h>

#include "engine/draw/FrameRenderer.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/Harness.h"

namespace drawtest {

class DrawScene : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUpScene(int width, int height, engine::Color background) {
    engine::Screen::SetResolution(width, height);
    engine::FrameRenderer::Install(engine());
    auto* eye = engine::GameObject::Create("camera");
    camera = eye->AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = background;
    eye->transform()->SetPosition(engine::Vector3(0, 0, -10));
  }
  void TearDown() override { engine::Screen::SetResolution(1920, 1080); }

  engine::Canvas* MakeCanvas() {
    auto* go = engine::GameObject::Create("Canvas");
    auto* canvas = go->AddComponent<engine::Canvas>();
    go->AddComponent<engine::CanvasScaler>();
    canvas->worldCamera = camera;
    return canvas;
  }
  // A rectangle at `position` (reference pixels from the parent's centre) of `size`.
  static engine::RectTransform* Box(engine::Transform* parent, const char* name, engine::Vector2 position,
                                    engine::Vector2 size) {
    auto* rt = engine::GameObject::Create(name)->AddComponent<engine::RectTransform>();
    rt->SetParent(parent, false);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
  }
  static engine::Image* Fill(engine::RectTransform* rt, engine::Color color) {
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->color = color;
    return image;
  }

  engine::Camera* camera = nullptr;
};

}  // namespace drawtest
