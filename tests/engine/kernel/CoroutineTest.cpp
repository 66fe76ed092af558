// Coroutines on behaviours: waits on the manual clock, ordering within the frame, stopping,
// operations, nested tasks, errors.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/task/TaskScheduler.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Shared by the behaviours and the free coroutines below, so that one list shows their order
// relative to each other. The fixture empties it before each test.
std::vector<std::string> g_events;

// Records Update and LateUpdate so task resumptions can be placed within the frame.
struct Host : MonoBehaviour {
  void Update() override { g_events.push_back("Update"); }
  void LateUpdate() override { g_events.push_back("LateUpdate"); }
};

// Counts frames destroyed, to check that stopped tasks release their frame.
struct FrameGuard {
  // Placed as a local inside a coroutine, it is destroyed together with the coroutine's frame. The
  // counter must therefore outlive the coroutine.
  int* destroyed;
  explicit FrameGuard(int* d) : destroyed(d) {}
  ~FrameGuard() { ++*destroyed; }
};

class Coroutines : public ::testing::Test, protected testsupport::Harness {
 protected:
  Coroutines() {
    g_events.clear();
    go = GameObject::Create("host");
    host = go->AddComponent<Host>();
  }
  // Returns the events and empties the list in one go, so the next check sees what happened since
  // this one.
  std::vector<std::string> Take() { return std::exchange(g_events, {}); }
  GameObject* go;
  Host* host;
};

// The label is taken by value, so it is copied into the coroutine's frame and is still there after
// a suspension. A reference to the caller's temporary would dangle by then.
Task Mark(std::string label) {
  g_events.push_back(label + ":begin");
  co_await NextFrame{};
  g_events.push_back(label + ":next");
  co_await WaitForEndOfFrame{};
  g_events.push_back(label + ":end-of-frame");
}

TEST_F(Coroutines, RunAtOnceThenResumeBetweenUpdateAndLateUpdate) {
  int renders = 0;
  // The Render event shows that the end-of-frame wait resumes after rendering and not merely after
  // LateUpdate.
  engine().AddFrameHook(FramePhase::Render, [&] { g_events.push_back("Render"); ++renders; });
  host->StartCoroutine(Mark("a"));
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:begin"}));
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"Update", "a:next", "LateUpdate", "Render", "a:end-of-frame"}));
}

TEST_F(Coroutines, StartedDuringUpdateWaitsForTheNextFrame) {
  struct Starter : MonoBehaviour {
    bool started = false;
    void Update() override {
      // Without this flag a new coroutine would start in each Update and blur the second frame's
      // events.
      if (started) return;
      started = true;
      StartCoroutine(Mark("u"));
    }
  };
  go->AddComponent<Starter>();
  Step();
  // The body runs up to its first wait inside Update itself. The resumption point later in the
  // same frame does not pick it up, so "u:next" is missing here.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Update", "u:begin", "LateUpdate"}));
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"Update", "u:next", "LateUpdate", "u:end-of-frame"}));
}

Task WaitHalfSecond(double* resumedAt) {
  co_await WaitForSeconds{0.5};
  *resumedAt = Time::time();
}

TEST_F(Coroutines, WaitForSecondsResumesOnTheFirstFrameWhoseTimeReachesIt) {
  double resumedAt = -1;
  host->StartCoroutine(WaitHalfSecond(&resumedAt));  // at time 0
  // Four frames of 0.1 reach 0.4, short of the 0.5 that was asked for. The fifth gets there.
  RunFrames(4, 0.1);
  EXPECT_EQ(resumedAt, -1);
  Step(0.1);
  EXPECT_NEAR(resumedAt, 0.5, 1e-9);
  EXPECT_EQ(Time::frameCount(), 5);

  // Frames that overshoot resume on the first one past the mark.
  resumedAt = -1;
  host->StartCoroutine(WaitHalfSecond(&resumedAt));  // at 0.5
  // The wait began at 0.5 and is due at 1.0. This step reaches 0.8 and the next one 1.1, so the
  // coroutine resumes 0.1 late rather than at the exact time.
  Step(0.3);
  EXPECT_EQ(resumedAt, -1);
  Step(0.3);
  EXPECT_NEAR(resumedAt, 1.1, 1e-9);
}

Task Waits(std::vector<int>* order) {
  co_await WaitForSeconds{1.0};
  order->push_back(1);
}
Task WaitsRealtime(std::vector<int>* order) {
  co_await WaitForSecondsRealtime{1.0};
  order->push_back(2);
}

TEST_F(Coroutines, ScaledAndRealtimeWaits) {
  // At half speed, ten frames of 0.1 add 0.5 to the scaled time and 1.0 to the real time, so the
  // realtime wait ends first although it was started second. Twenty frames bring the scaled time
  // to 1.0.
  Time::SetTimeScale(0.5f);
  std::vector<int> order;
  host->StartCoroutine(Waits(&order));
  host->StartCoroutine(WaitsRealtime(&order));
  RunFrames(10, 0.1);
  EXPECT_EQ(order, (std::vector<int>{2}));
  RunFrames(10, 0.1);
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_NEAR(Time::time(), 1.0, 1e-9);
  EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-9);
}

TEST_F(Coroutines, ZeroSecondsStillWaitsAFrame) {
  bool resumed = false;
  // The pointer is passed as a parameter because parameters are copied into the coroutine's frame.
  // A capture would stay in the lambda object and be lost if that object went away first.
  auto task = [](bool* r) -> Task {
    co_await WaitForSeconds{0};
    *r = true;
  };
  host->StartCoroutine(task(&resumed));
  EXPECT_FALSE(resumed);
  Step();
  EXPECT_TRUE(resumed);
}

Task Loop(std::string label, int times) {
  for (int i = 0; i < times; ++i) {
    co_await NextFrame{};
    g_events.push_back(label);
  }
}

TEST_F(Coroutines, ResumeInTheOrderTheyWereStarted) {
  host->StartCoroutine(Loop("x", 3));
  host->StartCoroutine(Loop("y", 3));
  // A second behaviour shows that the order follows the start of the coroutines across objects.
  Host* second = GameObject::Create("second")->AddComponent<Host>();
  second->StartCoroutine(Loop("z", 3));
  Take();
  Step();
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"Update", "Update", "x", "y", "z", "LateUpdate", "LateUpdate",
                                              "Update", "Update", "x", "y", "z", "LateUpdate", "LateUpdate"}));
}

// Has no end of its own, so it runs until something stops it. The progress counter then tells how
// many frames it was resumed in.
Task Guarded(int* destroyed, int* progress) {
  FrameGuard guard(destroyed);
  for (;;) {
    co_await NextFrame{};
    ++*progress;
  }
}

TEST_F(Coroutines, StopCoroutineAndStopAllReleaseTheirFrames) {
  int destroyed = 0, a = 0, b = 0, c = 0;
  Coroutine* first = host->StartCoroutine(Guarded(&destroyed, &a));
  // The checked reference can be tested after the coroutine object has gone, while the raw pointer
  // may be used just until the end of the frame.
  Ref<Coroutine> firstRef(first);
  host->StartCoroutine(Guarded(&destroyed, &b));
  host->StartCoroutine(Guarded(&destroyed, &c));
  Step();
  EXPECT_EQ(a + b + c, 3);
  host->StopCoroutine(first);
  // The frame is released inside the stop call, without waiting for a step. The handle lives on a
  // little longer, which is why it can still be asked whether it is running.
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(first->running());
  Step();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_FALSE(firstRef);  // the handle goes at the end of the frame
  host->StopAllCoroutines();
  EXPECT_EQ(destroyed, 3);
  Step();
  // b and c had each reached 2 before the stop, and the extra step adds nothing.
  EXPECT_EQ(b + c, 4);
  EXPECT_EQ(engine().tasks().count(), 0u);
}

TEST_F(Coroutines, DeactivationStopsThemDisablingDoesNot) {
  int destroyed = 0, progress = 0;
  host->StartCoroutine(Guarded(&destroyed, &progress));
  host->SetEnabled(false);
  Step();
  EXPECT_EQ(progress, 1);  // still running with the behaviour disabled
  go->SetActive(false);
  // Deactivating releases the frame at once, before any step. Activating the object again does not
  // bring the coroutine back.
  EXPECT_EQ(destroyed, 1);
  go->SetActive(true);
  Step();
  EXPECT_EQ(progress, 1);

  host->SetEnabled(true);
  go->SetActive(false);
  // The call is refused with a null result and an error in the log, so callers cannot count on
  // getting a handle.
  EXPECT_EQ(host->StartCoroutine(Guarded(&destroyed, &progress)), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "is inactive"));
  EXPECT_EQ(destroyed, 1);  // the refused task never ran (its frame is released unstarted)
}

TEST_F(Coroutines, DestructionStopsThem) {
  int destroyed = 0, progress = 0;
  host->StartCoroutine(Guarded(&destroyed, &progress));
  host->StartCoroutine(Guarded(&destroyed, &progress));
  // Destroy takes effect later in the frame, so both coroutines are resumed once more in the step
  // below.
  Object::Destroy(host);
  Step();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(progress, 2);  // they ran in the frame of the request, then stopped
  Step();
  EXPECT_EQ(progress, 2);
}

TEST_F(Coroutines, ATaskStoppingItselfFinishesUpToItsNextSuspension) {
  struct Self : MonoBehaviour {
    int after = 0;
    Task Run() {
      co_await NextFrame{};
      // The coroutine that is stopped here is the one running this line, so its frame cannot be
      // released yet. It goes on to the next wait, which ends it.
      StopAllCoroutines();
      ++after;  // still runs
      co_await NextFrame{};
      ++after;  // never runs
    }
  };
  Self* self = go->AddComponent<Self>();
  self->StartCoroutine(self->Run());
  RunFrames(3);
  EXPECT_EQ(self->after, 1);
  EXPECT_EQ(engine().tasks().count(), 0u);
}

TEST_F(Coroutines, ATaskDestroyingItsOwnObjectEndsCleanly) {
  int destroyed = 0;
  auto task = [](GameObject* g, int* d) -> Task {
    FrameGuard guard(d);
    co_await NextFrame{};
    // The behaviour that owns this coroutine is destroyed while the coroutine is running. From
    // here on g must not be used, and the next wait must not return.
    Object::DestroyImmediate(g);
    co_await NextFrame{};
    ADD_FAILURE() << "resumed after its behaviour was destroyed";
  };
  host->StartCoroutine(task(go, &destroyed));
  RunFrames(3);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(engine().tasks().count(), 0u);
}

// The shared pointer is copied into the frame, so the operation stays alive for as long as the
// coroutine waits on it.
Task AwaitOp(std::shared_ptr<AsyncOperation> op, std::vector<std::string>* out) {
  co_await op;
  out->push_back("resumed at frame " + std::to_string(Time::frameCount()));
}

TEST_F(Coroutines, WaitingOnAnOperation) {
  std::vector<std::string> out;
  auto op = std::make_shared<AsyncOperation>();
  host->StartCoroutine(AwaitOp(op, &out));
  RunFrames(3);
  EXPECT_TRUE(out.empty());

  // Completed before the Tasks phase (here by a hook at Input): resumes in the same frame.
  int hook = engine().AddFrameHook(FramePhase::Input, [&] { op->Complete(); });
  Step();
  // Three frames passed without completion, and the fourth both completed the operation and
  // resumed the waiter.
  EXPECT_EQ(out, (std::vector<std::string>{"resumed at frame 4"}));
  // The hook would otherwise run in each later frame.
  engine().RemoveFrameHook(hook);

  // Completed after the Tasks phase: resumes in the next frame.
  auto late = std::make_shared<AsyncOperation>();
  host->StartCoroutine(AwaitOp(late, &out));
  hook = engine().AddFrameHook(FramePhase::LateUpdate, [&] { late->Complete(); });
  Step();
  // The fifth frame completed the operation too late for its own resumption point, so the result
  // count is still that of the first operation.
  EXPECT_EQ(out.size(), 1u);
  Step();
  EXPECT_EQ(out.back(), "resumed at frame 6");
  engine().RemoveFrameHook(hook);

  // Already done: no suspension at all.
  host->StartCoroutine(AwaitOp(late, &out));
  // No step has run since, so the coroutine must have pushed its line inside StartCoroutine; the
  // frame number is still 6.
  EXPECT_EQ(out.back(), "resumed at frame 6");
  EXPECT_EQ(out.size(), 3u);
}

TEST_F(Coroutines, AsyncOperationProgressAndCallbacks) {
  AsyncOperation op;
  std::vector<int> calls;
  op.SetProgress(1.5f);
  // Progress above 1 is cut to 1.
  EXPECT_FLOAT_EQ(op.progress(), 1.0f);
  op.SetProgress(0.25f);
  op.OnCompleted([&] { calls.push_back(1); });
  // Placed between two others to show that a throwing callback is logged and does not keep the
  // next one from running.
  op.OnCompleted([&] { throw std::runtime_error("callback failed"); });
  op.OnCompleted([&] { calls.push_back(2); });
  EXPECT_FALSE(op.isDone());
  op.Complete();
  // A second completion has no effect: the callbacks below are recorded once each.
  op.Complete();
  EXPECT_TRUE(op.isDone());
  EXPECT_FLOAT_EQ(op.progress(), 1.0f);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "callback failed"));
  op.OnCompleted([&] { calls.push_back(3); });  // late callbacks run at once
  EXPECT_EQ(calls.back(), 3);
}

Task Child(std::vector<std::string>* out, bool fail) {
  out->push_back("child:start");
  co_await NextFrame{};
  if (fail) throw std::runtime_error("child failed");
  out->push_back("child:done");
}

// Goes through the three outcomes of a nested task in turn: a normal end, an exception caught
// here, and one that is allowed to leave the coroutine.
Task Parent(std::vector<std::string>* out) {
  out->push_back("parent:start");
  Task first = Child(out, false);
  co_await first;
  out->push_back("parent:after-child");
  try {
    Task second = Child(out, true);
    co_await second;
  } catch (const std::exception& e) {
    out->push_back(std::string("parent:caught ") + e.what());
  }
  Task third = Child(out, true);
  co_await third;  // not caught: ends the coroutine
  out->push_back("parent:unreachable");
}

TEST_F(Coroutines, NestedTasksRunToCompletionAndPassExceptionsUp) {
  std::vector<std::string> out;
  host->StartCoroutine(Parent(&out));
  EXPECT_EQ(out, (std::vector<std::string>{"parent:start", "child:start"}));
  // The first frame ends the first child and starts the second, the second frame raises and
  // catches its error and starts the third, and the third frame raises the error that ends the
  // coroutine. The fourth shows that nothing follows.
  RunFrames(4);
  EXPECT_EQ(out, (std::vector<std::string>{"parent:start", "child:start", "child:done", "parent:after-child",
                                           "child:start", "parent:caught child failed", "child:start"}));
  // The message names the behaviour's type and its object, so a failing coroutine can be traced to
  // its owner.
  EXPECT_TRUE(log().Has(LogLevel::Error, "Exception in coroutine of Host on 'host': child failed"));
  EXPECT_EQ(engine().tasks().count(), 0u);
}

TEST_F(Coroutines, AnExceptionEndsOnlyThatTask) {
  int progress = 0, destroyed = 0;
  auto bad = []() -> Task {
    co_await NextFrame{};
    throw std::runtime_error("bad task");
  };
  host->StartCoroutine(bad());
  host->StartCoroutine(Guarded(&destroyed, &progress));
  RunFrames(3);
  EXPECT_EQ(progress, 3);
  EXPECT_EQ(log().Count(LogLevel::Error), 1u);
  // The failed task has left the scheduler and the endless one remains.
  EXPECT_EQ(engine().tasks().count(), 1u);
  host->StopAllCoroutines();  // while the counters it writes still exist
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Coroutines, WaitUntilAndWaitWhileCheckOncePerFrame) {
  int value = 0;
  int checks = 0;
  std::vector<std::string> out;
  auto task = [](int* v, int* c, std::vector<std::string>* o) -> Task {
    // The pointers are captured by value, so the condition reads the test's variables afresh at
    // each check and sees the changes made between steps.
    WaitUntil reached([=] {
      ++*c;
      return *v >= 2;
    });
    co_await reached;
    o->push_back("until@" + std::to_string(Time::frameCount()));
    WaitWhile below([=] { return *v < 4; });
    co_await below;
    o->push_back("while@" + std::to_string(Time::frameCount()));
  };
  host->StartCoroutine(task(&value, &checks, &out));
  Step();
  // One check in total after the start and one frame, so starting the wait did not add a check of
  // its own.
  EXPECT_EQ(checks, 1);
  value = 2;
  Step();
  EXPECT_EQ(out, (std::vector<std::string>{"until@2"}));
  value = 4;  // already false: still resumes only in a later frame
  EXPECT_EQ(out.size(), 1u);
  Step();
  EXPECT_EQ(out, (std::vector<std::string>{"until@2", "while@3"}));
}

TEST_F(Coroutines, ShutdownDestroysSuspendedFrames) {
  int destroyed = 0, progress = 0;
  host->StartCoroutine(Guarded(&destroyed, &progress));
  Step();
  // Called inside the test so that the frame is released while the counters it points to are still
  // in scope.
  engine().Shutdown();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(engine().tasks().count(), 0u);
}

}  // namespace
