/*
 * Links suspended tasks to the Coroutine they run under: leaf_ is the frame to resume, wait_ what
 * it waits for.
 */
#include "engine/task/Task.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/task/TaskScheduler.h"

namespace engine {

// Makes the awaiting task the leaf again and resumes it directly; a root task has no continuation,
// so control returns to the resumer.
std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(Handle finished) noexcept {
  promise_type& p = finished.promise();
  if (p.continuation) {
    if (p.coroutine) p.coroutine->leaf_ = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Task::Awaiter::await_suspend(Handle parent) noexcept {
  promise_type& p = child.promise();
  p.continuation = parent;
  // The child inherits the parent's coroutine, so its waits are recorded there too.
  p.coroutine = parent.promise().coroutine;
  if (p.coroutine) p.coroutine->leaf_ = child;
  return child;
}

namespace detail {

void SuspendOn(Task::Handle waiting, Wait wait) {
  Coroutine* co = waiting.promise().coroutine;
  if (co == nullptr) {
    Log::Error("A task awaited outside a coroutine started with StartCoroutine never resumes");
    return;
  }
  co->leaf_ = waiting;
  co->wait_ = std::move(wait);
}

}  // namespace detail

void WaitForSeconds::await_suspend(Task::Handle h) const {
  // The deadline is absolute: awaited at time 3 with 0.5 seconds, it is 3.5.
  detail::SuspendOn(h, detail::Wait(detail::WaitKind::Seconds, Time::time() + seconds));
}

void WaitForSecondsRealtime::await_suspend(Task::Handle h) const {
  detail::SuspendOn(h, detail::Wait(detail::WaitKind::Realtime, Time::realtimeSinceStartup() + seconds));
}

Coroutine::Coroutine(Key, Task::Handle root, MonoBehaviour* owner)
    : root_(root), leaf_(root), owner_(owner), hasOwner_(owner != nullptr) {}

Coroutine::~Coroutine() {
  // Also destroys the Task locals in the root frame, and so their child frames.
  if (root_) root_.destroy();
}

MonoBehaviour* Coroutine::owner() const { return owner_.get(); }

}  // namespace engine
