// The tween facility as scripts see it: the classes Tween, Tweener and Sequence, the static class
// Tweens (To, Sequence, Kill, KillAll, IsTweening, TotalActiveTweens), the enums Ease and
// RotateMode, and the tween members of components: transform:DOLocalMove(v, 0.5),
// transform:DOLocalRotate(Vector3(0, 0, 90), 0.1), transform:DOScaleX(0, 0.3), component:DOKill().
// The fluent members return the tween itself, so calls chain:
//   rt:DOAnchorPos(Vector2(0, 0), 0.1):SetEase(Ease.InQuad):OnComplete(function() ... end)
#include <memory>
#include <optional>

#include "engine/math/Color.h"
#include "engine/object/Component.h"
#include "engine/object/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "script/Lua.h"

namespace script::detail {

namespace {

using engine::Ease;
using engine::RotateMode;
using engine::Sequence;
using engine::Tween;
using engine::Tweener;
using engine::Tweens;
using engine::Vector2;
using engine::Vector3;

// An empty tag type, since the engine's Tweens holds nothing but static functions and is never
// instantiated; RegisterTween hangs the script class "Tweens" on it.
struct TweensClass {};

// Gives back shared ownership of a tween as its own class. The enable_shared_from_this base
// belongs to Tween, so shared_from_this yields a shared_ptr<Tween>; the static cast back to T
// needs no check because the argument is already a T&. The tween must be owned by a shared_ptr,
// else shared_from_this throws std::bad_weak_ptr.
template <class T>
std::shared_ptr<T> Self(T& tween) {
  return std::static_pointer_cast<T>(tween.shared_from_this());
}

// Callbacks bound to named locals first: the tween keeps its own copy.
Tween::Callback Wrap(Callback<void()> callback) {
  // An empty script callback has to become an empty std::function. A lambda wrapped around it
  // would count as set for code that tests the function before calling it.
  if (callback.empty()) return nullptr;
  // Captured by value, because the parameter is gone long before the tween runs the callback.
  return [callback] { callback(); };
}

// The members every kind of tween has, returning the tween as its own class.
template <class T>
void BindTweenMembers(Class<T>& c) {
  c.Method("SetEase", [](T& t, Ease ease, std::optional<float> overshoot) {
     // An omitted script argument arrives as an empty optional, so the C++ default argument does
     // not apply here. The number repeats the default of Tween::SetEase and has to change together
     // with it.
     t.SetEase(ease, overshoot.value_or(1.70158f));
     // The Tween& that the setter returns is dropped in favour of Self: it has lost the class T
     // and carries no ownership, while the script needs both to go on chaining.
     return Self(t);
   })
      .Method("SetDelay", [](T& t, float seconds) {
        t.SetDelay(seconds);
        return Self(t);
      })
      .Method("SetUpdate", [](T& t, bool independent) {
        t.SetUpdate(independent);
        return Self(t);
      })
      .Method("SetTarget", [](T& t, engine::Object* target) {
        // Tweens.To is given no object, so a tween made with it has no target until a script calls
        // this; before that, Tweens.Kill(target) cannot find it.
        t.SetTarget(target);
        return Self(t);
      })
      .Method("OnStart", [](T& t, Callback<void()> f) {
        t.OnStart(Wrap(std::move(f)));
        return Self(t);
      })
      .Method("OnUpdate", [](T& t, Callback<void()> f) {
        t.OnUpdate(Wrap(std::move(f)));
        return Self(t);
      })
      .Method("OnComplete", [](T& t, Callback<void()> f) {
        t.OnComplete(Wrap(std::move(f)));
        return Self(t);
      })
      .Method("OnKill", [](T& t, Callback<void()> f) {
        t.OnKill(Wrap(std::move(f)));
        return Self(t);
      })
      .Method("Kill", [](T& t, std::optional<bool> complete) { t.Kill(complete.value_or(false)); })
      .Method("Complete", [](T& t) { t.Complete(); })
      .Method("Pause", [](T& t) {
        // Pause and Play return nothing in C++; returning the tween here lets them stand inside a
        // chain. Kill, Complete and TogglePause return nothing to the script either, so they can
        // only end one.
        t.Pause();
        return Self(t);
      })
      .Method("Play", [](T& t) {
        t.Play();
        return Self(t);
      })
      .Method("TogglePause", [](T& t) { t.TogglePause(); })
      .Method("IsActive", [](const T& t) { return t.IsActive(); })
      .Method("IsPlaying", [](const T& t) { return t.IsPlaying(); })
      .Method("IsComplete", [](const T& t) { return t.IsComplete(); })
      .Method("Duration", [](const T& t) { return t.Duration(); })
      .Method("Elapsed", [](const T& t) { return t.Elapsed(); })
      .Method("ElapsedPercentage", [](const T& t) { return t.ElapsedPercentage(); })
      .Property("target", [](const T& t) { return t.target(); });
}

// Tweens.To for one value type V. The template is instantiated once per type in RegisterTween,
// where the instantiations become overloads of a single script function.
template <class V>
std::shared_ptr<Tweener> ScriptTo(std::function<V()> getter, std::function<void(V)> setter, V endValue, float duration) {
  // Checked at the call, because Tweens::To only stores the two functions. A missing one would
  // otherwise show up as std::bad_function_call when the tween first moves, far from the script
  // line that caused it.
  if (!getter || !setter) throw Error("Tweens.To needs a getter and a setter");
  return Tweens::To<V>(std::move(getter), std::move(setter), endValue, duration);
}

}  // namespace

// Adds the tween facility to one script state: first the enums, then Tween ahead of the two
// classes that name it as their base, then the static functions and the component members.
void RegisterTween(State& s) {
  // Names and enumerators are paired by hand, so an ease added to the enum stays unknown to
  // scripts until it gets an entry here.
  Enum<Ease>(s, "Ease",
             {{"Unset", Ease::Unset},         {"Linear", Ease::Linear},       {"InSine", Ease::InSine},
              {"OutSine", Ease::OutSine},     {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad},
              {"OutQuad", Ease::OutQuad},     {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic},
              {"OutCubic", Ease::OutCubic},   {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
              {"OutQuart", Ease::OutQuart},   {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint},
              {"OutQuint", Ease::OutQuint},   {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
              {"OutExpo", Ease::OutExpo},     {"InOutExpo", Ease::InOutExpo}, {"InCirc", Ease::InCirc},
              {"OutCirc", Ease::OutCirc},     {"InOutCirc", Ease::InOutCirc}, {"InElastic", Ease::InElastic},
              {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic}, {"InBack", Ease::InBack},
              {"OutBack", Ease::OutBack},     {"InOutBack", Ease::InOutBack}, {"InBounce", Ease::InBounce},
              {"OutBounce", Ease::OutBounce}, {"InOutBounce", Ease::InOutBounce}});
  Enum<RotateMode>(s, "RotateMode", {{"Fast", RotateMode::Fast}, {"FastBeyond360", RotateMode::FastBeyond360}});

  Class<Tween> tween(s, "Tween");
  BindTweenMembers(tween);
  Class<Tweener> tweener(s, "Tweener");
  tweener.Base<Tween>();
  // Bound again although Tween is the base: the lambdas made for Tween return a shared_ptr<Tween>,
  // these return a shared_ptr<Tweener>. The same holds for Sequence below, where
  // s:SetDelay(1):Append(t) needs a Sequence back from SetDelay.
  BindTweenMembers(tweener);
  Class<Sequence> sequence(s, "Sequence");
  sequence.Base<Tween>();
  BindTweenMembers(sequence);
  // The time line adds up in call order. With a lasting 0.5 s and no delays, Append(a),
  // AppendInterval(1), Append(b) starts b at 1.5 s, and a Join(c) after that starts c at 1.5 s
  // too.
  sequence
      .Method("Append", [](Sequence& q, const std::shared_ptr<Tween>& t) {
        // Takes the shared_ptr rather than a reference, because the sequence's item holds a share
        // of the tween.
        q.Append(t);
        return Self(q);
      })
      .Method("Join", [](Sequence& q, const std::shared_ptr<Tween>& t) {
        q.Join(t);
        return Self(q);
      })
      .Method("Insert", [](Sequence& q, float at, const std::shared_ptr<Tween>& t) {
        q.Insert(at, t);
        return Self(q);
      })
      .Method("AppendInterval", [](Sequence& q, float seconds) {
        q.AppendInterval(seconds);
        return Self(q);
      })
      .Method("PrependInterval", [](Sequence& q, float seconds) {
        q.PrependInterval(seconds);
        return Self(q);
      })
      .Method("AppendCallback", [](Sequence& q, Callback<void()> f) {
        q.AppendCallback(Wrap(std::move(f)));
        return Self(q);
      })
      .Method("InsertCallback", [](Sequence& q, float at, Callback<void()> f) {
        q.InsertCallback(at, Wrap(std::move(f)));
        return Self(q);
      });

  // A further value type for To needs its own ScriptTo instantiation in this list.
  Class<TweensClass>(s, "Tweens")
      .StaticMethod("To", &ScriptTo<float>, &ScriptTo<Vector2>, &ScriptTo<Vector3>, &ScriptTo<engine::Color>)
      .StaticMethod("Sequence", [] { return Tweens::Sequence(); })
      .StaticMethod("Kill", [](engine::Object* target, std::optional<bool> complete) {
        return Tweens::Kill(target, complete.value_or(false));
      })
      .StaticMethod("KillAll", [](std::optional<bool> complete) { return Tweens::KillAll(complete.value_or(false)); })
      .StaticMethod("IsTweening", [](engine::Object* target) { return Tweens::IsTweening(target); })
      .StaticMethod("TotalActiveTweens", &Tweens::TotalActiveTweens);

  // DOKill matches the component itself, not its object. DOMove and its kin have the transform as
  // their target, so DOKill on another component of the same object leaves them running.
  Class<engine::Component>(s, "Component")
      .Method("DOKill", [](engine::Component& c, std::optional<bool> complete) {
        return Tweens::Kill(&c, complete.value_or(false));
      });
  // DOScale has two forms; the one taking a number uses it for all three axes, so DOScale(2, 0.3)
  // ends at (2, 2, 2).
  Class<engine::Transform>(s, "Transform")
      .Method("DOMove", [](engine::Transform& t, const Vector3& v, float d) { return engine::DOMove(&t, v, d); })
      .Method("DOLocalMove", [](engine::Transform& t, const Vector3& v, float d) { return engine::DOLocalMove(&t, v, d); })
      .Method("DOLocalRotate", [](engine::Transform& t, const Vector3& v, float d, std::optional<RotateMode> mode) {
        // Without a mode each angle goes the short way: from 350 to 10 degrees it turns 20
        // forwards, where FastBeyond360 would turn 340 back.
        return engine::DOLocalRotate(&t, v, d, mode.value_or(RotateMode::Fast));
      })
      .Method("DOScale", [](engine::Transform& t, const Vector3& v, float d) { return engine::DOScale(&t, v, d); },
              [](engine::Transform& t, float v, float d) { return engine::DOScale(&t, Vector3(v, v, v), d); })
      .Method("DOScaleX", [](engine::Transform& t, float v, float d) { return engine::DOScaleX(&t, v, d); });
}

}  // namespace script::detail
