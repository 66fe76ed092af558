/*
 * Fits a rectangle to the screen's safe area. Awake runs Fit once, which converts pixels to layout
 * units and sets size and position from the safe area's margins. Recovery(false) fits again, while
 * Recovery(true) sets the size from the screen and zeroes the position.
 */
#include "widgets/UISafeFit.h"

#include "engine/object/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace vantaro {

using engine::Screen;
using engine::Vector2;


void UISafeFit::Awake() { Fit(); }

void UISafeFit::Fit() {
  rect = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(transform()));
  engine::RectTransform* r = rect.get();
  const int w = Screen::width();
  const int h = Screen::height();
  // Also keeps the integer division w / h below from dividing by zero.
  if (r == nullptr || w <= 0 || h <= 0) return;
  const engine::Rect safe = Screen::safeArea();
  // Screen pixels per layout unit; the aspect test is an integer division on purpose, so any
  // landscape screen (W >= H) scales by its height.
  const float k = (w / h >= 1) ? static_cast<float>(h) / static_cast<float>(resolution_y)
                               : static_cast<float>(w) / static_cast<float>(resolution_x);
  const float W = static_cast<float>(w);
  const float H = static_cast<float>(h);
  // Size delta is safe size minus screen size in layout units: with k 2, height 2000 and a safe
  // area from 0 to 1900, it is 950 - 1000 = -50.
  r->SetSizeDelta(Vector2((safe.xMax() - safe.xMin()) / k - W / k, (safe.yMax() - safe.yMin()) / k - H / k));
  // Half the difference between opposite margins moves the centre; the same example gives (0 -
  // 100) / 2 * 0.5 = -25, while equal margins give no shift.
  const Vector2 shift((safe.xMin() - (W - safe.xMax())) / k * 0.5f, (safe.yMin() - (H - safe.yMax())) / k * 0.5f);
  // Added to the current position, so an offset from the layout is kept and each call adds the
  // shift anew.
  r->SetAnchoredPosition(r->anchoredPosition() + shift);
}

void UISafeFit::Recovery(bool isRecovery) {
  if (!isRecovery) {
    Fit();
    return;
  }
  if (engine::RectTransform* r = dynamic_cast<engine::RectTransform*>(transform())) {
    r->SetSizeDelta(Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
    r->SetAnchoredPosition(Vector2::zero());
  }
}

}  // namespace vantaro
