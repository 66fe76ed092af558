#pragma once
// Tweens of a Transform's values. Each tween's target is the transform, so it stops silently when
// the transform's object is destroyed and Tweens::Kill(transform) ends it.
#include <memory>

#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;

enum class RotateMode {
  Fast = 0,           // each angle the shortest way (never more than 180 degrees)
  FastBeyond360 = 1,  // straight from the start angles to the end angles, whole turns included
};

std::shared_ptr<Tweener> DOMove(Transform* transform, const Vector3& endValue, float duration);
std::shared_ptr<Tweener> DOLocalMove(Transform* transform, const Vector3& endValue, float duration);
// Local Euler angles in degrees.
std::shared_ptr<Tweener> DOLocalRotate(Transform* transform, const Vector3& endValue, float duration,
                                       RotateMode mode = RotateMode::Fast);
std::shared_ptr<Tweener> DOScale(Transform* transform, const Vector3& endValue, float duration);
std::shared_ptr<Tweener> DOScaleX(Transform* transform, float endValue, float duration);

// A tween made on a missing object: it does nothing and ends at once, without callbacks.
std::shared_ptr<Tweener> DeadTween();

}  // namespace engine
