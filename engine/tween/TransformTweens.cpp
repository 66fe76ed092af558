/*
 * Builds tweens that move, rotate or scale a transform by handing Tweens::Make a capture function
 * and an apply function. Capture reads the start value when the tween first applies, not when it
 * is created, and apply blends from there to the end value. The two share the start value through
 * a shared_ptr and look the transform up through a Ref on each call, so a destroyed transform is
 * skipped. A null transform yields a tween that has already ended.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"

namespace engine {

namespace {

// A tween of one Vector3 of the transform: `get` and `set` read and write it.
template <class Get, class Set>
std::shared_ptr<Tweener> VectorTween(Transform* transform, const Vector3& endValue, float duration, Get get, Set set) {
  if (transform == nullptr) return DeadTween();
  Ref<Transform> ref(transform);
  auto start = std::make_shared<Vector3>();
  auto tween = Tweens::Make(
      duration, [ref, start, get] { if (Transform* t = ref.get()) *start = get(*t); },
      [ref, start, endValue, set](float e, bool atEnd) {
        // At the end the exact end value is written, free of the rounding in the blend. Before
        // that, a start of 2, an end of 10 and e = 0.25 give 4.
        if (Transform* t = ref.get()) set(*t, atEnd ? endValue : *start + (endValue - *start) * e);
      });
  tween->SetTarget(transform);
  return tween;
}

}  // namespace

// Callers get a real object, so they can chain setters without a null check. It is already ended,
// so callbacks set on it later do not run, and a Sequence refuses it.
std::shared_ptr<Tweener> DeadTween() {
  auto tween = Tweens::Make(0.0f, nullptr, nullptr);
  tween->Kill(false);
  return tween;
}

std::shared_ptr<Tweener> DOMove(Transform* transform, const Vector3& endValue, float duration) {
  return VectorTween(transform, endValue, duration, [](const Transform& t) { return t.position(); },
                     [](Transform& t, const Vector3& v) { t.SetPosition(v); });
}

std::shared_ptr<Tweener> DOLocalMove(Transform* transform, const Vector3& endValue, float duration) {
  return VectorTween(transform, endValue, duration, [](const Transform& t) { return t.localPosition(); },
                     [](Transform& t, const Vector3& v) { t.SetLocalPosition(v); });
}

// The turn is fixed once, at capture. From 350 to 10 degrees, Fast stores a delta of 20 and passes
// 360 halfway, while FastBeyond360 stores -340 and turns back the long way. The last step writes
// endValue itself, so the angle set is 10, not 370.
std::shared_ptr<Tweener> DOLocalRotate(Transform* transform, const Vector3& endValue, float duration, RotateMode mode) {
  if (transform == nullptr) return DeadTween();
  Ref<Transform> ref(transform);
  auto start = std::make_shared<Vector3>();
  auto delta = std::make_shared<Vector3>();
  auto tween = Tweens::Make(
      duration,
      [ref, start, delta, endValue, mode] {
        Transform* t = ref.get();
        if (t == nullptr) return;
        *start = t->localEulerAngles();
        if (mode == RotateMode::Fast)
          *delta = Vector3(Mathf::DeltaAngle(start->x, endValue.x), Mathf::DeltaAngle(start->y, endValue.y),
                           Mathf::DeltaAngle(start->z, endValue.z));
        else
          *delta = endValue - *start;
      },
      [ref, start, delta, endValue](float e, bool atEnd) {
        if (Transform* t = ref.get()) t->SetLocalEulerAngles(atEnd ? endValue : *start + *delta * e);
      });
  tween->SetTarget(transform);
  return tween;
}

std::shared_ptr<Tweener> DOScale(Transform* transform, const Vector3& endValue, float duration) {
  return VectorTween(transform, endValue, duration, [](const Transform& t) { return t.localScale(); },
                     [](Transform& t, const Vector3& v) { t.SetLocalScale(v); });
}

std::shared_ptr<Tweener> DOScaleX(Transform* transform, float endValue, float duration) {
  if (transform == nullptr) return DeadTween();
  Ref<Transform> ref(transform);
  auto start = std::make_shared<float>();
  auto tween = Tweens::Make(
      duration, [ref, start] { if (Transform* t = ref.get()) *start = t->localScale().x; },
      [ref, start, endValue](float e, bool atEnd) {
        Transform* t = ref.get();
        if (t == nullptr) return;
        // The scale is read again at each step and only x is replaced, so changes made to y and z
        // meanwhile survive.
        Vector3 scale = t->localScale();
        scale.x = atEnd ? endValue : *start + (endValue - *start) * e;
        t->SetLocalScale(scale);
      });
  tween->SetTarget(transform);
  return tween;
}

}  // namespace engine
