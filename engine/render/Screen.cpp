#include "engine/render/Screen.h"

#include <optional>

#include "engine/asset/Graphics.h"

namespace engine {
namespace {

std::optional<Rect> g_safeArea;
int g_sleepTimeout = SleepTimeout::SystemSetting;

}  // namespace

int Screen::width() { return Graphics::screenWidth(); }
int Screen::height() { return Graphics::screenHeight(); }
void Screen::SetResolution(int width, int height) { Graphics::SetScreenSize(width, height); }

Rect Screen::safeArea() {
  if (g_safeArea) return *g_safeArea;
  return Rect(0, 0, static_cast<float>(width()), static_cast<float>(height()));
}
void Screen::SetSafeArea(const Rect& area) { g_safeArea = area; }
void Screen::ResetSafeArea() { g_safeArea.reset(); }

int Screen::sleepTimeout() { return g_sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { g_sleepTimeout = timeout; }

}  // namespace engine
