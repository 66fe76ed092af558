/*
 * Runs tweens and sequences from a frame hook. The manager's Update calls Advance on each running
 * top-level tween; Advance uses up the delay and calls MoveTo, which fires the start callback,
 * applies the value through ApplyAt and fires the update callback. A Sequence applies itself by
 * moving its items, which the manager then no longer drives. Callbacks may kill tweens or create
 * new ones at almost any step, so ended_ is checked again after them and shared pointers keep the
 * running tween alive.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <utility>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"

namespace engine {

// The running tweens, advanced by a frame hook of the current engine.
class TweenManager {
 public:
  static TweenManager& Get() {
    static TweenManager manager;
    return manager;
  }

  // A tween made during a frame remembers that frame, and Update skips it until the next one, so
  // it does not consume time that passed before it existed. Without a current engine it still
  // joins the list and waits until a later Add can install the hook.
  void Add(const std::shared_ptr<Tween>& tween) {
    EnsureHooked();
    Engine* engine = Engine::Current();
    if (engine != nullptr && engine->inFrame()) tween->bornFrame_ = Time::frameCount();
    tweens_.push_back(tween);
  }

  void Update() {
    const double scaled = Time::deltaTime();
    const double unscaled = Time::unscaledDeltaTime();
    const int64_t frame = Time::frameCount();
    // By index over a list that callbacks may extend; ended tweens are swept afterwards.
    const size_t count = tweens_.size();
    // The count is taken before the loop, so tweens added by callbacks wait for the next update.
    // The second bound covers a list that shrinks meanwhile, as Drop makes it do.
    for (size_t i = 0; i < count && i < tweens_.size(); ++i) {
      // A copy of the pointer, since a callback that adds a tween can reallocate the vector.
      std::shared_ptr<Tween> tween = tweens_[i];
      if (tween->ended_ || tween->sequenced_ || tween->bornFrame_ == frame) continue;
      tween->Advance(tween->independent() ? unscaled : scaled);
    }
    Sweep();
  }

  // Tweens taken into a sequence leave this list too; the sequence's items hold them from then on.
  void Sweep() {
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return t->ended_ || t->sequenced_; });
  }

  template <class F>
  int EndWhere(F&& match, bool complete) {
    // Matches are collected first because Kill runs callbacks that may change tweens_. The result
    // counts the matches, including one that an earlier callback in the same pass has already
    // ended.
    std::vector<std::shared_ptr<Tween>> hit;
    for (const auto& tween : tweens_)
      if (!tween->ended_ && !tween->sequenced_ && match(*tween)) hit.push_back(tween);
    for (const auto& tween : hit) tween->Kill(complete);
    return static_cast<int>(hit.size());
  }

  template <class F>
  int CountWhere(F&& match) const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [&](const std::shared_ptr<Tween>& t) {
      return !t->ended_ && !t->sequenced_ && match(*t);
    }));
  }

  // Dropped with the engine's hooks: the tweens of a finished engine never run again.
  void Drop() { tweens_.clear(); }

 private:
  // Owned by the hook's lambda. When the engine destroys the hook, the last reference goes, the
  // list is cleared and token_ expires, so the next Add hooks into the engine current by then.
  struct HookToken {
    ~HookToken() { TweenManager::Get().Drop(); }
  };

  void EnsureHooked() {
    if (!token_.expired()) return;
    Engine* engine = Engine::Current();
    if (engine == nullptr) return;
    auto token = std::make_shared<HookToken>();
    token_ = token;
    engine->AddFrameHook(FramePhase::Tasks, [token] { TweenManager::Get().Update(); });
  }

  std::vector<std::shared_ptr<Tween>> tweens_;
  std::weak_ptr<HookToken> token_;
};

// ---- Tween ----

Tween::Tween(double duration) : duration_(std::max(0.0, duration)) {}

Tween& Tween::SetEase(Ease ease, float overshoot) {
  ease_ = ease;
  overshoot_ = overshoot;
  return *this;
}

// Ignored once the tween has started, as the delay has been used up by then. Negative delays count
// as zero.
Tween& Tween::SetDelay(float seconds) {
  if (!started_) delay_ = delayLeft_ = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetUpdate(bool independentUpdate) {
  independent_ = independentUpdate;
  return *this;
}

Tween& Tween::SetTarget(Object* target) {
  target_ = Ref<Object>(target);
  // Kept apart from target_ so that TargetGone can tell a tween that never had a target from one
  // whose target was destroyed.
  hasTarget_ = target != nullptr;
  return *this;
}

Tween& Tween::OnStart(Callback callback) {
  onStart_ = std::move(callback);
  return *this;
}
Tween& Tween::OnUpdate(Callback callback) {
  onUpdate_ = std::move(callback);
  return *this;
}
Tween& Tween::OnComplete(Callback callback) {
  onComplete_ = std::move(callback);
  return *this;
}
Tween& Tween::OnKill(Callback callback) {
  onKill_ = std::move(callback);
  return *this;
}

// The delay does not count, since position_ stays 0 until it has passed. A zero-length tween has
// no ratio, so it gives 0 until it has ended.
float Tween::ElapsedPercentage() const {
  if (duration_ <= 0.0) return ended_ || position_ > 0.0 ? 1.0f : 0.0f;
  return static_cast<float>(std::clamp(position_ / duration_, 0.0, 1.0));
}

float Tween::EasedAt(double position) const {
  if (duration_ <= 0.0) return 1.0f;
  return EaseValue(ease_, static_cast<float>(position / duration_), overshoot_);
}

bool Tween::TargetGone() const { return hasTarget_ && target_.get() == nullptr; }

// Pause, Play and TogglePause leave a tween in a sequence alone: the sequence moves it directly,
// without looking at paused_.
void Tween::Pause() {
  if (!sequenced_) paused_ = true;
}
void Tween::Play() {
  if (!sequenced_) paused_ = false;
}
void Tween::TogglePause() {
  if (!sequenced_) paused_ = !paused_;
}

// With complete set, the tween jumps to its end, skipping any remaining delay, and fires the
// callbacks on the way. Otherwise the value stays where it is and only the kill callback runs. A
// tween inside a sequence cannot be killed by itself.
void Tween::Kill(bool complete) {
  if (ended_ || sequenced_) return;
  auto self = shared_from_this();  // callbacks may drop the last outside reference
  if (complete) {
    if (TargetGone()) {
      ended_ = true;
      return;
    }
    MoveTo(duration_);
    if (ended_) return;
    End(true);
  } else {
    End(false);
  }
}

void Tween::End(bool completed) {
  if (ended_) return;
  // Set before the callbacks, so that a Kill from inside one returns at once and nothing fires
  // twice.
  ended_ = true;
  completed_ = completed;
  // Moved out first: a callback that sets a new callback on the tween must not destroy the
  // running one.
  if (completed) {
    Callback done = onComplete_;
    if (done) done();
  }
  Callback killed = onKill_;
  if (killed) killed();
}

void Tween::MoveTo(double position) {
  position_ = std::clamp(position, 0.0, duration_);
  if (!started_) {
    // The start callback runs before ApplyAt, so a Tweener captures its start value after any
    // change the callback makes. Setting started_ also closes a sequence to further items.
    started_ = true;
    Callback start = onStart_;
    if (start) start();
    if (ended_) return;
  }
  ApplyAt(position_);
  if (ended_) return;
  Callback update = onUpdate_;
  if (update) update();
}

bool Tween::Advance(double seconds) {
  if (ended_) return false;
  if (paused_) return true;
  if (TargetGone()) {
    ended_ = true;  // silently: the target is gone, so is everything the callbacks would touch
    return false;
  }
  // Time left over from the delay goes into the tween. With a delay of 0.5 and frames of 0.3, the
  // first frame leaves 0.2 and the second moves the tween by 0.1.
  if (delayLeft_ > 0.0) {
    if (seconds < delayLeft_) {
      delayLeft_ -= seconds;
      return true;
    }
    seconds -= delayLeft_;
    delayLeft_ = 0.0;
  }
  auto self = shared_from_this();
  // A tolerance of a microsecond keeps sums of frame times from missing the end by a rounding.
  const double next = position_ + seconds;
  // Ten steps of 0.1 add up to slightly less than 1 in double, yet count as the end of a
  // one-second tween. MoveTo then gets duration_ itself, not the sum.
  const bool atEnd = next >= duration_ - 1e-6;
  MoveTo(atEnd ? duration_ : next);
  if (ended_) return false;
  if (atEnd) {
    End(true);
    return false;
  }
  return true;
}

// ---- Tweener ----

Tweener::Tweener(double duration, std::function<void()> capture, std::function<void(float, bool)> apply)
    : Tween(duration), capture_(std::move(capture)), apply_(std::move(apply)) {}

void Tweener::ApplyAt(double position) {
  // Capturing on first use lets a delayed or sequenced tween start from the value found when its
  // turn comes, such as where an earlier tween left it.
  if (!captured_) {
    captured_ = true;
    if (capture_) capture_();
  }
  const bool atEnd = position >= duration_;
  if (apply_) apply_(atEnd ? 1.0f : EasedAt(position), atEnd);
}

// ---- Sequence ----

bool Sequence::Open(const char* what) const {
  if (started_ || ended_) {
    Log::Warning(std::string("Sequence.") + what + ": the sequence has already started; nothing added");
    return false;
  }
  return true;
}

// Checks first and marks last, so a refused tween keeps running by itself. Refusing the sequence
// itself prevents endless recursion and an ownership cycle.
bool Sequence::Accept(const std::shared_ptr<Tween>& tween, const char* what) {
  if (!Open(what)) return false;
  if (tween == nullptr) {
    Log::Warning(std::string("Sequence.") + what + ": no tween given");
    return false;
  }
  if (tween.get() == this || tween->sequenced_ || tween->ended_) {
    Log::Warning(std::string("Sequence.") + what + ": the tween is ended or belongs to a sequence already");
    return false;
  }
  tween->sequenced_ = true;
  return true;
}

void Sequence::AddItem(Item item) {
  item.order = items_.size();
  // A tween's delay is part of its length: placed at 2 with a delay of 0.5 and a duration of 1, it
  // ends at 3.5. A callback has no length but still extends the sequence to its own time.
  const double end = item.at + (item.tween ? item.tween->delay_ + item.tween->duration_ : 0.0);
  duration_ = std::max(duration_, end);
  items_.push_back(std::move(item));
  sorted_ = false;
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
  if (!Accept(tween, "Append")) return *this;
  // Saved before AddItem extends duration_, so a following Join starts together with this tween.
  // After tweens of 1 s and 2 s, Join places its tween at 1, not at 3.
  lastStart_ = duration_;
  AddItem(Item{duration_, tween, {}, false, 0});
  return *this;
}

Sequence& Sequence::Join(const std::shared_ptr<Tween>& tween) {
  if (!Accept(tween, "Join")) return *this;
  AddItem(Item{lastStart_, tween, {}, false, 0});
  return *this;
}

Sequence& Sequence::Insert(float atPosition, const std::shared_ptr<Tween>& tween) {
  if (!Accept(tween, "Insert")) return *this;
  // A Join after Insert lines up with the inserted tween.
  lastStart_ = std::max(0.0, static_cast<double>(atPosition));
  AddItem(Item{lastStart_, tween, {}, false, 0});
  return *this;
}

// Only the length grows. Join still refers to the last tween, while the next Append starts after
// the gap.
Sequence& Sequence::AppendInterval(float seconds) {
  if (Open("AppendInterval")) duration_ += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (!Open("PrependInterval")) return *this;
  const double shift = std::max(0.0f, seconds);
  // Every item moves by the same amount, so their order is unchanged and needs no new sort.
  for (Item& item : items_) item.at += shift;
  lastStart_ += shift;
  duration_ += shift;
  return *this;
}

Sequence& Sequence::AppendCallback(Callback callback) {
  if (Open("AppendCallback")) AddItem(Item{duration_, nullptr, std::move(callback), false, 0});
  return *this;
}

Sequence& Sequence::InsertCallback(float atPosition, Callback callback) {
  if (Open("InsertCallback"))
    AddItem(Item{std::max(0.0, static_cast<double>(atPosition)), nullptr, std::move(callback), false, 0});
  return *this;
}

// One destroyed target among the unfinished items is enough; items already done no longer count.
bool Sequence::TargetGone() const {
  if (Tween::TargetGone()) return true;
  for (const Item& item : items_)
    if (item.tween && !item.done && item.tween->TargetGone()) return true;
  return false;
}

void Sequence::ApplyAt(double position) {
  if (!sorted_) {
    // Sorting waits until the first step, when no more items can be added. A stable sort keeps
    // items with equal times in the order they were added.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.at < b.at; });
    sorted_ = true;
  }
  auto self = shared_from_this();
  // Items in time order; each reached item moves to its own time, a passed one to its end.
  for (size_t i = 0; i < items_.size(); ++i) {
    if (ended_) return;
    // The reference stays valid through callbacks because Open refuses new items once the sequence
    // has started.
    Item& item = items_[i];
    if (item.done || position < item.at) continue;
    if (item.tween == nullptr) {
      // Marked before the call, so the callback fires once even if it leads back into this
      // sequence.
      item.done = true;
      Callback callback = item.callback;
      if (callback) callback();
      continue;
    }
    Tween& tween = *item.tween;
    // Time inside the item's tween: at position 2, an item at 1 with a delay of 0.5 is 0.5 s in. A
    // negative result means its delay is still running.
    const double local = position - item.at - tween.delay_;
    if (local < 0.0) continue;
    const bool finished = local >= tween.duration_ - 1e-6;
    if (finished) item.done = true;
    // A long frame can pass several items. Each is moved to its full end in turn, so its start
    // callback and end value are not lost.
    tween.MoveTo(finished ? tween.duration_ : local);
    if (finished && !tween.ended_) {
      tween.ended_ = true;
      tween.completed_ = true;
      Callback done = tween.onComplete_;
      if (done) done();
    }
  }
}

// ---- Tweens ----

std::shared_ptr<Tweener> Tweens::Make(float duration, std::function<void()> capture,
                                      std::function<void(float, bool)> apply) {
  auto tween = std::make_shared<Tweener>(duration, std::move(capture), std::move(apply));
  TweenManager::Get().Add(tween);
  return tween;
}

// The sequence runs from creation and must be filled before its first update: an empty one has
// zero length, completes there and then refuses items. The engine:: prefix is needed because
// Sequence names this function inside Tweens.
std::shared_ptr<Sequence> Tweens::Sequence() {
  auto sequence = std::make_shared<engine::Sequence>();
  TweenManager::Get().Add(sequence);
  return sequence;
}

// Only top-level tweens are matched. One inside a sequence is not found by its own target, only
// the sequence by the target set on it.
int Tweens::Kill(const Object* target, bool complete) {
  if (target == nullptr) return 0;
  return TweenManager::Get().EndWhere([target](const Tween& t) { return t.target() == target; }, complete);
}

int Tweens::KillAll(bool complete) {
  return TweenManager::Get().EndWhere([](const Tween&) { return true; }, complete);
}

// Paused and delayed tweens count as well, since only ended and sequenced ones are left out.
bool Tweens::IsTweening(const Object* target) {
  return target != nullptr && TweenManager::Get().CountWhere([target](const Tween& t) { return t.target() == target; }) > 0;
}

int Tweens::TotalActiveTweens() {
  return TweenManager::Get().CountWhere([](const Tween&) { return true; });
}

}  // namespace engine
