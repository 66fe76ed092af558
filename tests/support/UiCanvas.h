#pragma once
// The UI tests' stage: a 1920x1080 screen, a canvas scaled by a CanvasScaler and an event system.
#include "engine/object/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"

namespace testsupport {

inline engine::Canvas* MakeUiCanvas() {
  engine::Screen::SetResolution(1920, 1080);
  auto* canvasGo = engine::GameObject::Create("Canvas");
  auto* canvas = canvasGo->AddComponent<engine::Canvas>();
  canvasGo->AddComponent<engine::CanvasScaler>();
  engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  return canvas;
}

}  // namespace testsupport
