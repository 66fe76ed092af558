/*
 * Holds the screen's size, safe area and sleep setting in file-level variables, which the static
 * methods read and replace. Setting a resolution also gives the graphics layer a provider that
 * reads the size variables when called, so no second copy needs updating.
 */
#include "engine/render/Screen.h"

#include <optional>

#include <string>

#include "engine/asset/Graphics.h"
#include "engine/asset/Texture.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// The screen's size: the one place it lives (the screen buffer asks here).
int g_width = 1920;
int g_height = 1080;
// While empty, the safe area follows the resolution; a set area stays as given when the size
// changes.
std::optional<Rect> g_safeArea;
int g_sleepTimeout = SleepTimeout::SystemSetting;

}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
void Screen::SetResolution(int width, int height) {
  // Both sides must lie within 1 to kMaxSize, or the previous size stays.
  if (width < 1 || height < 1 || width > Texture::kMaxSize || height > Texture::kMaxSize) {
    Log::Error("Screen.SetResolution: invalid size " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  g_width = width;
  g_height = height;
  Graphics::SetScreenSizeProvider([] { return Graphics::ScreenSize{g_width, g_height}; });
}

Rect Screen::safeArea() {
  if (g_safeArea) return *g_safeArea;
  return Rect(0, 0, static_cast<float>(width()), static_cast<float>(height()));
}
void Screen::SetSafeArea(const Rect& area) { g_safeArea = area; }
void Screen::ResetSafeArea() { g_safeArea.reset(); }

int Screen::sleepTimeout() { return g_sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { g_sleepTimeout = timeout; }

}  // namespace engine
