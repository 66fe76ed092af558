/*
 * Starts coroutines and resumes them in the two passes of a frame. Start appends to list_ and runs
 * the task at once; each pass raises epoch_, walks the list in start order and hands coroutines
 * whose wait is over to Resume. End blanks a slot instead of erasing it, so indices hold while a
 * pass is walking, and Compact closes the gaps once passDepth_ is back to 0. Stop only marks a
 * coroutine that is on the call stack; it is ended when control returns to the scheduler.
 */
#include "engine/task/TaskScheduler.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/object/MonoBehaviour.h"

namespace engine {

namespace {

// Accumulated frame times carry rounding; a wait is over when time reaches its end within this.
constexpr double kTimeTolerance = 1e-9;

std::string Describe(const Coroutine* co) {
  const MonoBehaviour* owner = co->owner();
  if (owner == nullptr) return "coroutine";
  return "coroutine of " + owner->typeName() + " on '" + owner->name() + "'";
}

void ReportTaskException(const Coroutine* co, const std::exception_ptr& error) {
  std::string what;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  Log::Error("Exception in " + Describe(co) + ": " + what);
}

}  // namespace

TaskScheduler::~TaskScheduler() { StopEverything(); }

Coroutine* TaskScheduler::Start(Task task, MonoBehaviour* owner) {
  if (!task.valid() || task.done()) {
    Log::Error("StartCoroutine needs a task that has not run yet");
    return nullptr;
  }
  // Closes gaps once they exceed 32 and make up more than half the list: 40 holes compact a list
  // of 70 but not one of 100.
  if (passDepth_ == 0 && holes_ > 32 && holes_ * 2 > list_.size()) Compact();
  Task::Handle root = task.Release();
  Coroutine* co = New<Coroutine>(Coroutine::Key{}, root, owner);
  root.promise().coroutine = co;
  co->index_ = static_cast<uint32_t>(list_.size());
  list_.push_back(co);
  if (owner) ++owner->coroutines_;
  Ref<Coroutine> ref(co);
  Resume(co);
  return ref.get();
}

void TaskScheduler::Resume(Coroutine* co) {
  // A suspension through an awaitable that does not register a wait counts as "next frame".
  co->wait_ = detail::Wait();
  co->frame_ = Time::frameCount();
  co->epoch_ = epoch_;
  co->executing_ = true;
  // The innermost task continues; resuming root_ while it awaits a nested task would carry it past
  // an await that is not over.
  co->leaf_.resume();
  co->executing_ = false;
  if (co->root_.done()) {
    if (co->root_.promise().exception) ReportTaskException(co, co->root_.promise().exception);
    End(co);
  } else if (co->stopRequested_) {
    End(co);
  }
}

void TaskScheduler::End(Coroutine* co) {
  if (co->index_ != UINT32_MAX) {
    list_[co->index_] = nullptr;
    co->index_ = UINT32_MAX;
    ++holes_;
  }
  if (co->hasOwner_) {
    if (MonoBehaviour* owner = co->owner_.get(); owner && owner->coroutines_ > 0) --owner->coroutines_;
    co->hasOwner_ = false;
  }
  // root_ is emptied before the frame is destroyed, so a local's destructor that calls Stop on
  // this coroutine finds nothing left to end.
  Task::Handle root = std::exchange(co->root_, {});
  co->leaf_ = {};
  co->wait_ = detail::Wait();
  co->stopRequested_ = false;
  Ref<Coroutine> ref(co);
  if (root) root.destroy();  // destructors of the task's locals run here
  if (Coroutine* alive = ref.get()) Object::Destroy(alive);
}

void TaskScheduler::Stop(Coroutine* co) {
  if (co == nullptr || !co->root_) return;
  // Destroying a coroutine frame that is not suspended is undefined behaviour, so a running one is
  // marked instead.
  if (co->executing_) {
    co->stopRequested_ = true;  // ends when it next suspends
    return;
  }
  End(co);
}

void TaskScheduler::StopAll(MonoBehaviour* owner) {
  // Destructors run by Stop may start coroutines; the raised depth keeps Start from compacting the
  // list and shifting entries under i.
  ++passDepth_;
  for (size_t i = 0; i < list_.size() && owner->coroutines_ != 0; ++i) {
    Coroutine* co = list_[i];
    if (co != nullptr && co->hasOwner_ && co->owner_.get() == owner) Stop(co);
  }
  --passDepth_;
}

void TaskScheduler::StopEverything() {
  ++passDepth_;
  for (size_t i = 0; i < list_.size(); ++i)
    if (Coroutine* co = list_[i]) Stop(co);
  --passDepth_;
  if (passDepth_ == 0) Compact();
}

void TaskScheduler::RunTasksPhase() {
  const uint64_t pass = ++epoch_;
  const int64_t frame = Time::frameCount();
  const double time = Time::time();
  ++passDepth_;
  // The length is fixed here: coroutines started during the pass have already run in Start and are
  // left for a later pass.
  const size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    Coroutine* co = list_[i];
    if (co == nullptr || co->executing_ || co->stopRequested_) continue;
    const detail::Wait& wait = co->wait_;
    bool ready = false;
    try {
      switch (wait.kind) {
        case detail::WaitKind::NextFrame:
          ready = co->frame_ < frame;
          break;
        case detail::WaitKind::Seconds:
          // With until at 0.5, a time of 0.4999999995 is enough, since the tolerance carries it
          // past the end.
          ready = co->frame_ < frame && time + kTimeTolerance >= wait.until;
          break;
        case detail::WaitKind::Realtime:
          ready = co->frame_ < frame && Time::realtimeSinceStartup() + kTimeTolerance >= wait.until;
          break;
        case detail::WaitKind::Until:
          ready = co->frame_ < frame && Ask(co);
          break;
        case detail::WaitKind::While:
          ready = co->frame_ < frame && !Ask(co);
          break;
        case detail::WaitKind::Operation:
          // Compares passes, not frames, so an operation awaited earlier in this frame, before the
          // pass began, can resume its task now. A null operation counts as done.
          ready = co->epoch_ < pass && (!wait.operation || wait.operation->isDone());
          break;
        case detail::WaitKind::EndOfFrame:
          break;
      }
    } catch (...) {
      ReportTaskException(co, std::current_exception());
      End(co);
      continue;
    }
    // The predicate may have stopped it (it ends here, now that the predicate has returned).
    if (co->stopRequested_) {
      End(co);
      continue;
    }
    if (ready && list_[i] == co && co->root_) Resume(co);
  }
  --passDepth_;
  if (passDepth_ == 0 && holes_ != 0) Compact();
}

bool TaskScheduler::Ask(Coroutine* co) {
  if (!co->wait_.predicate) return false;
  // While the predicate runs the coroutine counts as executing: a stop it asks for (its own
  // StopAllCoroutines, its behaviour destroyed) is only recorded, so the wait that holds the
  // running predicate is not reset under it.
  co->executing_ = true;
  struct Done {
    Coroutine* co;
    ~Done() { co->executing_ = false; }
  } done{co};
  return co->wait_.predicate();
}

void TaskScheduler::RunEndOfFramePhase() {
  const uint64_t pass = ++epoch_;
  ++passDepth_;
  const size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    Coroutine* co = list_[i];
    if (co == nullptr || co->executing_ || co->stopRequested_) continue;
    // A coroutine resumed in pass 7 carries epoch 7, so awaiting the end of frame again makes it
    // wait for a later pass.
    if (co->wait_.kind == detail::WaitKind::EndOfFrame && co->epoch_ < pass) Resume(co);
  }
  --passDepth_;
  if (passDepth_ == 0 && holes_ != 0) Compact();
}

// Moves the live entries down in place, keeping start order, and renumbers index_, which End uses
// to find the slot.
void TaskScheduler::Compact() {
  size_t out = 0;
  for (Coroutine* co : list_) {
    if (co == nullptr) continue;
    co->index_ = static_cast<uint32_t>(out);
    list_[out++] = co;
  }
  list_.resize(out);
  holes_ = 0;
}

}  // namespace engine
