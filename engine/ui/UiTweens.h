#pragma once
// Tweens of UI values. Each tween's target is the component it moves, so it stops silently when
// that component's object is destroyed and Tweens::Kill(component) ends it.
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;

std::shared_ptr<Tweener> DOAnchorPos(RectTransform* rect, const Vector2& endValue, float duration);
std::shared_ptr<Tweener> DOSizeDelta(RectTransform* rect, const Vector2& endValue, float duration);
std::shared_ptr<Tweener> DOFade(CanvasGroup* group, float endValue, float duration);
// The graphic's colour alpha / whole colour.
std::shared_ptr<Tweener> DOFade(Graphic* graphic, float endValue, float duration);
std::shared_ptr<Tweener> DOColor(Graphic* graphic, const Color& endValue, float duration);

}  // namespace engine
