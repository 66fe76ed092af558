/*
 * Builds tweens for positions, sizes, alphas and colours out of one shared template. Each function
 * supplies just a getter and a setter; the template captures the starting value, blends towards
 * the end value and ties the tween to its component.
 */
#include "engine/ui/UiTweens.h"

#include "engine/tween/TransformTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// A tween of one value of a component: `get` and `set` read and write it on the live component.
template <class C, class V, class Get, class Set>
std::shared_ptr<Tweener> ValueTween(C* component, const V& endValue, float duration, Get get, Set set) {
  // A null component still yields a tween object, so callers can chain on the result without a
  // check.
  if (component == nullptr) return DeadTween();
  Ref<C> ref(component);
  // Shared because the first callback writes the start value and the second reads it. It is read
  // when that first callback runs, not when the tween is created.
  auto start = std::make_shared<V>();
  auto tween = Tweens::Make(
      duration, [ref, start, get] { if (C* c = ref.get()) *start = get(*c); },
      [ref, start, endValue, set](float e, bool atEnd) {
        // Fading from 1 to 0 writes 0.75 at e = 0.25. The last step writes endValue itself, so
        // rounding leaves no remainder.
        if (C* c = ref.get()) set(*c, atEnd ? endValue : *start + (endValue - *start) * e);
      });
  tween->SetTarget(component);
  return tween;
}

}  // namespace

std::shared_ptr<Tweener> DOAnchorPos(RectTransform* rect, const Vector2& endValue, float duration) {
  return ValueTween(rect, endValue, duration, [](const RectTransform& r) { return r.anchoredPosition(); },
                    [](RectTransform& r, const Vector2& v) { r.SetAnchoredPosition(v); });
}

std::shared_ptr<Tweener> DOSizeDelta(RectTransform* rect, const Vector2& endValue, float duration) {
  return ValueTween(rect, endValue, duration, [](const RectTransform& r) { return r.sizeDelta(); },
                    [](RectTransform& r, const Vector2& v) { r.SetSizeDelta(v); });
}

std::shared_ptr<Tweener> DOFade(CanvasGroup* group, float endValue, float duration) {
  return ValueTween(group, endValue, duration, [](const CanvasGroup& g) { return g.alpha; },
                    [](CanvasGroup& g, float v) { g.alpha = v; });
}

// Touches alpha alone, so red, green and blue can be changed by other code meanwhile.
std::shared_ptr<Tweener> DOFade(Graphic* graphic, float endValue, float duration) {
  return ValueTween(graphic, endValue, duration, [](const Graphic& g) { return g.color.a; },
                    [](Graphic& g, float v) { g.color.a = v; });
}

// Writes alpha as well, so running it together with DOFade on one graphic makes both set the same
// alpha.
std::shared_ptr<Tweener> DOColor(Graphic* graphic, const Color& endValue, float duration) {
  return ValueTween(graphic, endValue, duration, [](const Graphic& g) { return g.color; },
                    [](Graphic& g, const Color& v) { g.color = v; });
}

}  // namespace engine
