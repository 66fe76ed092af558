#pragma once
// Engine: owns the frame loop, the frame time and the object world's lifetime. One Engine exists
// at a time (Engine::Current()); the program makes one on the real clock, each test one on a
// manual clock (tests/support/Harness.h). Destroying it (or Shutdown) destroys every object.
//
// One frame (RunFrame), phase by phase; the frame hooks of a phase run at its start, in the order
// they were added:
//   Input       input devices feed their state
//   UIEvents    the event system dispatches pointer events
//   Update      pending Start calls, then Update of every enabled behaviour
//   Tasks       coroutines waiting for the next frame, for time, for a condition or for an
//               operation (the web facility polls its transfers in a hook before they resume)
//   LateUpdate  LateUpdate of every enabled behaviour
//   Render      cameras and canvases draw
//   EndOfFrame  coroutines waiting for the end of the frame
//   Destroy     objects passed to Object::Destroy are destroyed
//   SceneLoads  completed scene loads are applied (scene/)
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/loop/Clock.h"

namespace engine {

enum class FramePhase { Input, UIEvents, Update, Tasks, LateUpdate, Render, EndOfFrame, Destroy, SceneLoads };
inline constexpr int kFramePhaseCount = 9;

class TaskScheduler;

class Engine {
 public:
  // Throws std::logic_error when another Engine is current.
  explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<RealClock>());
  // A clock owned by the caller, which must outlive the engine.
  explicit Engine(Clock& clock);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The current engine, or null.
  static Engine* Current();

  // Runs one frame. Not reentrant (throws std::logic_error when called from inside a frame).
  void RunFrame();
  bool inFrame() const;
  // The phase running now (meaningful while inFrame()).
  FramePhase phase() const;

  // The app went to the background (true) or came back (false): OnApplicationPause to every awake
  // behaviour on an active object, then the pause listeners. Repeating the current state does
  // nothing.
  void Pause(bool paused);
  bool paused() const;
  // OnApplicationQuit to every awake behaviour on an active object, then the quit listeners, and
  // quitRequested() becomes true (the program's run loop ends). Only the first call acts.
  void Quit();
  bool quitRequested() const;
  // Destroys every object (scenes first, each root with OnDisable/OnDestroy, then the remaining
  // objects such as assets), stops all coroutines, drops the scenes and the hooks and resets the
  // time. Called by the destructor; the engine can run frames again afterwards.
  void Shutdown();

  int AddFrameHook(FramePhase phase, std::function<void()> hook);
  // Safe to call from inside a hook (also for the running hook).
  void RemoveFrameHook(int id);
  int AddPauseListener(std::function<void(bool)> listener);
  int AddQuitListener(std::function<void()> listener);
  void RemoveListener(int id);

  Clock& clock();
  TaskScheduler& tasks();

 private:
  struct State;
  void Begin();
  void RunPhase(FramePhase phase);
  std::unique_ptr<Clock> ownedClock_;
  Clock* clock_;
  std::unique_ptr<State> state_;
};

}  // namespace engine
