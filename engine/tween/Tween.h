#pragma once
// Tweens: values moved from where they are to an end value over a duration, along an ease.
//
//   auto t = Tweens::To<float>([&] { return x; }, [&](float v) { x = v; }, 10.0f, 0.5f);
//   t->SetEase(Ease::InOutQuad).OnComplete([] { ... });
//   auto s = Tweens::Sequence();
//   s->AppendInterval(1.0f).Append(t).AppendCallback([] { ... });
//
// Tweens advance once per frame, after the behaviours' Update (the frame's Tasks phase), by the
// scaled frame time (SetUpdate(true): unscaled). A tween made during a frame starts moving in the
// next one, so it ends in the first frame at which `duration` seconds have passed since it was
// made; at its end its value is set to the end value exactly, OnUpdate runs, then OnComplete once,
// and the tween is gone. Start values are read when the tween first moves (after its delay).
//
// A tween with a target (SetTarget; the component tweens of TransformTweens.h set theirs) stops
// silently, without any callback, once its target is destroyed; a sequence stops likewise when the
// target of one of its tweens is gone. Tweens::Kill(target) ends every tween of a target.
//
// A tween added to a sequence belongs to it: the sequence drives it, and it is no longer
// controlled on its own (Kill, Pause and Complete on it do nothing). Tweens live until they end
// or are killed; the engine's shutdown drops every tween without calling anything.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  using Callback = std::function<void()>;

  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  Tween& SetEase(Ease ease, float overshoot = 1.70158f);
  // Seconds to wait before moving (counted from the first update).
  Tween& SetDelay(float seconds);
  // Unscaled time instead of scaled time.
  Tween& SetUpdate(bool independentUpdate);
  Tween& SetTarget(Object* target);
  Tween& OnStart(Callback callback);
  Tween& OnUpdate(Callback callback);
  Tween& OnComplete(Callback callback);
  Tween& OnKill(Callback callback);

  // Ends the tween; with `complete` it first jumps to its end (OnUpdate, OnComplete). OnKill runs
  // either way. Killing a tween that has ended does nothing.
  void Kill(bool complete = false);
  // Jumps to the end: Kill(true).
  void Complete() { Kill(true); }
  void Pause();
  void Play();
  void TogglePause();

  // Not ended (neither completed nor killed).
  bool IsActive() const { return !ended_; }
  bool IsPlaying() const { return !ended_ && !paused_; }
  bool IsComplete() const { return completed_; }
  bool IsSequenced() const { return sequenced_; }
  float Duration() const { return static_cast<float>(duration_); }
  // Seconds moved so far (the delay not included).
  float Elapsed() const { return static_cast<float>(position_); }
  float ElapsedPercentage() const;
  Ease ease() const { return ease_; }
  Object* target() const { return target_.get(); }

 protected:
  explicit Tween(double duration);

  // Puts the tween's value at `position` seconds into it (0..duration). The first call reads the
  // start values.
  virtual void ApplyAt(double position) = 0;
  // Whether something the tween moves has been destroyed.
  virtual bool TargetGone() const;
  float EasedAt(double position) const;

  double duration_ = 0.0;

 private:
  friend class Sequence;
  friend class TweenManager;

  // One frame's worth of time; false once the tween has ended.
  bool Advance(double seconds);
  // Moves to `position` (clamped) and runs OnStart/OnUpdate; at the end also OnComplete.
  void MoveTo(double position);
  void End(bool completed);
  bool independent() const { return independent_; }

  Ref<Object> target_;
  Callback onStart_, onUpdate_, onComplete_, onKill_;
  double position_ = 0.0;
  double delay_ = 0.0;
  double delayLeft_ = 0.0;
  int64_t bornFrame_ = -1;  // the frame during which the tween was made, or -1
  float overshoot_ = 1.70158f;
  Ease ease_ = Ease::Unset;
  bool hasTarget_ = false;
  bool independent_ = false;
  bool paused_ = false;
  bool started_ = false;
  bool ended_ = false;
  bool completed_ = false;
  bool sequenced_ = false;
};

// A tween of one value through a getter and a setter (made by Tweens::To and the component tweens).
class Tweener : public Tween {
 public:
  // `capture` reads the start value; `apply(e, atEnd)` sets the value for eased progress e (exactly
  // the end value when atEnd).
  Tweener(double duration, std::function<void()> capture, std::function<void(float, bool)> apply);

 protected:
  void ApplyAt(double position) override;

 private:
  std::function<void()> capture_;
  std::function<void(float, bool)> apply_;
  bool captured_ = false;
};

// Tweens and callbacks on one time line.
class Sequence : public Tween {
 public:
  Sequence() : Tween(0.0) {}

  // At the end of the time line.
  Sequence& Append(const std::shared_ptr<Tween>& tween);
  // At the start of the most recently added tween (or at 0).
  Sequence& Join(const std::shared_ptr<Tween>& tween);
  Sequence& Insert(float atPosition, const std::shared_ptr<Tween>& tween);
  Sequence& AppendInterval(float seconds);
  // Shifts everything later by `seconds`.
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(Callback callback);
  Sequence& InsertCallback(float atPosition, Callback callback);

 protected:
  void ApplyAt(double position) override;
  bool TargetGone() const override;

 private:
  struct Item {
    double at = 0.0;
    std::shared_ptr<Tween> tween;  // or a callback
    Callback callback;
    bool done = false;
    size_t order = 0;
  };
  // Whether items may still be added (a sequence that has begun moving is fixed).
  bool Open(const char* what) const;
  bool Accept(const std::shared_ptr<Tween>& tween, const char* what);
  void AddItem(Item item);

  std::vector<Item> items_;
  double lastStart_ = 0.0;
  bool sorted_ = false;
};

// The running tweens and the functions that make and end them.
class Tweens {
 public:
  // A tween of any value with + - and scaling (float, Vector2, Vector3, Color ...).
  template <class T>
  static std::shared_ptr<Tweener> To(std::function<T()> getter, std::function<void(T)> setter, T endValue,
                                     float duration) {
    auto start = std::make_shared<T>();
    auto get = std::move(getter);
    auto set = std::move(setter);
    return Make(duration, [start, get] { *start = get(); },
                [start, set, endValue](float e, bool atEnd) {
                  set(atEnd ? endValue : *start + (endValue - *start) * e);
                });
  }
  // A tween from the parts of a Tweener (component tweens use this).
  static std::shared_ptr<Tweener> Make(float duration, std::function<void()> capture,
                                       std::function<void(float, bool)> apply);
  static std::shared_ptr<engine::Sequence> Sequence();

  // Ends every tween whose target is `target`; with `complete` each jumps to its end first.
  // Returns how many ended.
  static int Kill(const Object* target, bool complete = false);
  static int KillAll(bool complete = false);
  static bool IsTweening(const Object* target);
  // Tweens not ended (sequenced ones not counted separately).
  static int TotalActiveTweens();
};

}  // namespace engine
