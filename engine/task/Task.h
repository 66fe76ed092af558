#pragma once
// Tasks: C++20 coroutines that run over frames, started on a behaviour.
//
//   Task Blink(Image* image) {
//     for (;;) {
//       co_await WaitForSeconds{0.5};   // scaled time
//       ...
//       co_await NextFrame{};           // the next frame's Tasks phase
//       co_await request;               // std::shared_ptr<AsyncOperation> (or a derived type)
//       Task child = OtherTask(name);
//       co_await child;                 // runs the nested task to completion first
//     }
//   }
//   behaviour->StartCoroutine(Blink(image));
//
// GCC 12 can destroy a temporary of an awaited expression twice: the std::function made from a
// lambda argument, a string, a task's call arguments. So what is awaited is always a named value:
// tasks, operations, WaitUntil and WaitWhile are awaited as lvalues only (`co_await Load(path)`
// does not compile; write `Task load = Load(path); co_await load;`), and callables and texts are
// bound to named locals before the call that makes the awaited value.
//
// A started task runs at once up to its first suspension. Waiting tasks resume in the order they
// were started; each resumes at most once per phase:
//   NextFrame / WaitForNextFrame   Tasks phase of the next frame
//   WaitForSeconds{s}              Tasks phase of the first later frame whose Time::time() reaches
//                                  the start time + s
//   WaitForSecondsRealtime{s}      the same on realtimeSinceStartup (unscaled, uncapped)
//   WaitUntil{pred}, WaitWhile{p}  Tasks phase of the first later frame where pred() holds
//                                  (WaitWhile: p() no longer holds); checked once per frame
//   WaitForEndOfFrame              EndOfFrame phase of this frame (of the next one when awaited
//                                  in that phase)
//   co_await op                    see AsyncOperation.h
// An exception escaping a task is logged as an error and ends that coroutine only; in a nested
// task it reaches the awaiting task first (which may catch it).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/object/Object.h"
#include "engine/object/Ref.h"
#include "engine/task/AsyncOperation.h"

namespace engine {

class Coroutine;

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    Coroutine* coroutine = nullptr;         // the started coroutine this frame runs under
    std::coroutine_handle<> continuation;   // the task awaiting this one, if nested
    std::exception_ptr exception;

    Task get_return_object() noexcept { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle finished) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }
  };

  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Task() {
    if (handle_) handle_.destroy();
  }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return handle_ && handle_.done(); }
  // Hands the coroutine frame to the caller (the scheduler).
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a task runs it as a child: it starts at once, and the awaiting task continues when it
  // ends (rethrowing its exception, if any). Only a named task can be awaited (see the top).
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const {
      if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
    }
  };
  Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }
  void operator co_await() && = delete;

 private:
  explicit Task(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// ---- Awaitables ----

namespace detail {

enum class WaitKind : uint8_t { NextFrame, Seconds, Realtime, EndOfFrame, Until, While, Operation };

struct Wait {
  Wait() = default;
  explicit Wait(WaitKind kind, double until = 0.0, std::function<bool()> predicate = {},
                std::shared_ptr<AsyncOperation> operation = {})
      : kind(kind), until(until), predicate(std::move(predicate)), operation(std::move(operation)) {}

  WaitKind kind = WaitKind::NextFrame;
  double until = 0.0;
  std::function<bool()> predicate;
  std::shared_ptr<AsyncOperation> operation;
};

// Records what the suspending task waits for (Task.cpp).
void SuspendOn(Task::Handle waiting, Wait wait);

}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const { detail::SuspendOn(h, detail::Wait()); }
  void await_resume() const noexcept {}
};
using WaitForNextFrame = NextFrame;

struct WaitForSeconds {
  explicit WaitForSeconds(double seconds) : seconds(seconds) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(double seconds) : seconds(seconds) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const { detail::SuspendOn(h, detail::Wait(detail::WaitKind::EndOfFrame)); }
  void await_resume() const noexcept {}
};

// Awaited by name: `WaitUntil ready{[&] { return done; }}; co_await ready;`.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
  std::function<bool()> predicate;
  struct Awaiter {
    const std::function<bool()>& predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { detail::SuspendOn(h, detail::Wait(detail::WaitKind::Until, 0.0, predicate)); }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() & noexcept { return Awaiter{predicate}; }
  void operator co_await() && = delete;
};

struct WaitWhile {
  explicit WaitWhile(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
  std::function<bool()> predicate;
  struct Awaiter {
    const std::function<bool()>& predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { detail::SuspendOn(h, detail::Wait(detail::WaitKind::While, 0.0, predicate)); }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() & noexcept { return Awaiter{predicate}; }
  void operator co_await() && = delete;
};

// Holds a reference to the awaited pointer, which is a named value of the awaiting task.
template <class Op>
  requires std::is_base_of_v<AsyncOperation, Op>
struct OperationAwaiter {
  const std::shared_ptr<Op>& operation;
  bool await_ready() const noexcept { return !operation || operation->isDone(); }
  void await_suspend(Task::Handle h) const {
    detail::SuspendOn(h, detail::Wait(detail::WaitKind::Operation, 0.0, {}, operation));
  }
  void await_resume() const noexcept {}
};

template <class Op>
  requires std::is_base_of_v<AsyncOperation, Op>
OperationAwaiter<Op> operator co_await(const std::shared_ptr<Op>& operation) noexcept {
  return {operation};
}
// `auto op = request->SendWebRequest(owner); co_await op;` (see the top).
template <class Op>
  requires std::is_base_of_v<AsyncOperation, Op>
void operator co_await(std::shared_ptr<Op>&& operation) = delete;

// ---- Coroutine: a started task ----

class MonoBehaviour;

// The handle StartCoroutine returns. It is an engine Object, so a Ref<Coroutine> tells whether it
// still exists; it is destroyed at the end of the frame in which the task ended or was stopped.
class Coroutine final : public Object {
  struct Key {
    explicit Key() = default;
  };

 public:
  Coroutine(Key, Task::Handle root, MonoBehaviour* owner);
  ~Coroutine() override;

  // Whether the task has neither finished nor been stopped.
  bool running() const { return static_cast<bool>(root_) && !stopRequested_; }
  // The behaviour it was started on (null once that is destroyed).
  MonoBehaviour* owner() const;
  // Whether it is on the call stack right now (resuming, or asking its wait's predicate).
  bool executing() const { return executing_; }

 private:
  friend class TaskScheduler;
  friend void detail::SuspendOn(Task::Handle, detail::Wait);
  friend struct Task::promise_type::FinalAwaiter;
  friend struct Task::Awaiter;

  Task::Handle root_;
  std::coroutine_handle<> leaf_;  // the innermost task, the one to resume
  Ref<MonoBehaviour> owner_;
  bool hasOwner_ = false;
  detail::Wait wait_;
  int64_t frame_ = 0;      // frame in which it suspended
  uint64_t epoch_ = 0;     // phase pass in which it suspended
  uint32_t index_ = UINT32_MAX;  // place in the scheduler's list
  bool executing_ = false;       // on the call stack right now
  bool stopRequested_ = false;
};

}  // namespace engine
