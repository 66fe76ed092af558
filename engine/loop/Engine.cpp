/*
 * Drives the frame: RunFrame updates the shared time state from the clock, then RunPhase goes
 * through the phases in enum order, running each phase's hooks before its built-in work in
 * Registry or the task scheduler. Hooks, listeners and the pause and quit flags live in State,
 * which is created by Begin and kept through Shutdown so that frames can run again. Exceptions
 * from hooks are logged, and those from behaviour callbacks are reported to Registry, so that one
 * failure does not keep the others from running.
 */
#include "engine/loop/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/log/Log.h"
#include "engine/loop/TimeState.h"
#include "engine/object/Registry.h"
#include "engine/task/TaskScheduler.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

void ReportHookException(const char* what) { Log::Error(std::string("Exception in a frame hook: ") + what); }
}  // namespace

struct Engine::State {
  struct Hook {
    int id;
    std::function<void()> fn;
    bool removed = false;
  };
  struct PauseListener {
    int id;
    std::function<void(bool)> fn;
  };
  struct QuitListener {
    int id;
    std::function<void()> fn;
  };

  TaskScheduler tasks;
  // unique_ptr keeps a running hook in place when another hook is added meanwhile.
  std::vector<std::unique_ptr<Hook>> hooks[kFramePhaseCount];
  // Above zero while hooks are running; RemoveFrameHook then only marks entries instead of erasing
  // them.
  int hookRuns = 0;
  bool hooksRemoved = false;
  std::vector<PauseListener> pauseListeners;
  std::vector<QuitListener> quitListeners;
  // Shared by hooks and both listener kinds and not reset by Shutdown, so an old id cannot match a
  // later registration.
  int nextId = 1;
  FramePhase phase = FramePhase::Input;
  bool inFrame = false;
  bool paused = false;
  bool quit = false;
};

// Relies on ownedClock_ being declared before clock_. A null pointer passed in ends up as a null
// clock_, which Begin rejects.
Engine::Engine(std::unique_ptr<Clock> clock) : ownedClock_(std::move(clock)), clock_(ownedClock_.get()) { Begin(); }

Engine::Engine(Clock& clock) : clock_(&clock) { Begin(); }

// Both checks come before any global is touched: when a constructor throws, the destructor does
// not run, so the engine already running stays current with its time intact.
void Engine::Begin() {
  if (clock_ == nullptr) throw std::invalid_argument("Engine needs a clock");
  if (g_current != nullptr) throw std::logic_error("Another Engine is already running");
  Registry::world();  // constructed first, so it outlives an engine that is itself a static
  state_ = std::make_unique<State>();
  g_current = this;
  detail::g_time = {};
  detail::g_time.startClock = detail::g_time.lastClock = clock_->Now();
}

Engine::~Engine() {
  // Runs while g_current is still set, so callbacks during destruction can still find this engine.
  Shutdown();
  g_current = nullptr;
  detail::g_time = {};
}

Engine* Engine::Current() { return g_current; }

Clock& Engine::clock() { return *clock_; }

TaskScheduler& Engine::tasks() { return state_->tasks; }

bool Engine::inFrame() const { return state_->inFrame; }

FramePhase Engine::phase() const { return state_->phase; }

void Engine::RunFrame() {
  State& s = *state_;
  if (s.inFrame) throw std::logic_error("Engine::RunFrame called from inside a frame");
  s.inFrame = true;
  // Clears the flag on every way out, so an exception leaving a phase does not block later frames.
  struct Leave {
    State& s;
    ~Leave() { s.inFrame = false; }
  } leave{s};

  detail::TimeState& t = detail::g_time;
  const double now = clock_->Now();
  // A clock that steps back gives a zero delta: with lastClock 10.0 and now 9.5, unscaled is 0 and
  // lastClock stays 10.0, so the half second is not counted twice later.
  const double unscaled = std::max(0.0, now - t.lastClock);
  t.lastClock = std::max(t.lastClock, now);
  t.unscaledDeltaTime = unscaled;
  // The cap applies before the scale. With a maximum of 0.1 and a timeScale of 2, a gap of 0.5 s
  // gives a deltaTime of 0.2, while unscaledDeltaTime remains 0.5.
  t.deltaTime = std::min(unscaled, static_cast<double>(t.maximumDeltaTime)) * t.timeScale;
  t.time += t.deltaTime;
  t.unscaledTime = t.lastClock - t.startClock;
  ++t.frameCount;

  for (int p = 0; p < kFramePhaseCount; ++p) RunPhase(static_cast<FramePhase>(p));
}

void Engine::RunPhase(FramePhase phase) {
  State& s = *state_;
  s.phase = phase;
  auto& hooks = s.hooks[static_cast<int>(phase)];
  if (!hooks.empty()) {
    ++s.hookRuns;
    // The count is fixed up front, so a hook added to this phase by a running hook first runs in
    // the next frame. Indexing is needed because such an addition may reallocate the vector.
    const size_t n = hooks.size();
    for (size_t i = 0; i < n; ++i) {
      State::Hook* hook = hooks[i].get();
      if (hook->removed) continue;
      try {
        hook->fn();
      } catch (const std::exception& e) {
        ReportHookException(e.what());
      } catch (...) {
        ReportHookException("unknown exception");
      }
    }
    --s.hookRuns;
    if (s.hookRuns == 0 && s.hooksRemoved) {
      // Sweeps the lists of all phases, since a hook may have removed one that belongs to another
      // phase.
      for (auto& list : s.hooks)
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& h) { return h->removed; }), list.end());
      s.hooksRemoved = false;
    }
  }
  switch (phase) {
    case FramePhase::Update:
      Registry::RunStartPhase();
      Registry::RunUpdate();
      break;
    case FramePhase::Tasks:
      s.tasks.RunTasksPhase();
      break;
    case FramePhase::LateUpdate:
      Registry::RunLateUpdate();
      break;
    case FramePhase::EndOfFrame:
      s.tasks.RunEndOfFramePhase();
      break;
    case FramePhase::Destroy:
      Registry::RunDestroyPhase();
      break;
    // The remaining phases have no built-in work here; whatever happens in them comes from hooks.
    default:
      break;
  }
}

int Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  const int id = state_->nextId++;
  state_->hooks[static_cast<int>(phase)].push_back(std::make_unique<State::Hook>(State::Hook{id, std::move(hook)}));
  return id;
}

void Engine::RemoveFrameHook(int id) {
  State& s = *state_;
  for (auto& list : s.hooks) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if ((*it)->id != id || (*it)->removed) continue;
      // Erasing now could destroy the function being executed and shift the indexes RunPhase is
      // walking. An unknown id falls through both loops without effect.
      if (s.hookRuns > 0) {
        (*it)->removed = true;  // erased once no hook is running
        s.hooksRemoved = true;
      } else {
        list.erase(it);
      }
      return;
    }
  }
}

int Engine::AddPauseListener(std::function<void(bool)> listener) {
  const int id = state_->nextId++;
  state_->pauseListeners.push_back({id, std::move(listener)});
  return id;
}

int Engine::AddQuitListener(std::function<void()> listener) {
  const int id = state_->nextId++;
  state_->quitListeners.push_back({id, std::move(listener)});
  return id;
}

void Engine::RemoveListener(int id) {
  // Ids are unique across both lists, so at most one entry in total is erased.
  auto& p = state_->pauseListeners;
  p.erase(std::remove_if(p.begin(), p.end(), [&](const auto& l) { return l.id == id; }), p.end());
  auto& q = state_->quitListeners;
  q.erase(std::remove_if(q.begin(), q.end(), [&](const auto& l) { return l.id == id; }), q.end());
}

bool Engine::paused() const { return state_->paused; }

bool Engine::quitRequested() const { return state_->quit; }

void Engine::Pause(bool paused) {
  State& s = *state_;
  if (s.paused == paused) return;
  // Set before the callbacks, so they see the new state through paused() and a nested call with
  // the same value returns at once.
  s.paused = paused;
  for (const Ref<MonoBehaviour>& ref : Registry::AwakeActiveBehaviours()) {
    // Skips a reference that no longer yields a behaviour when its turn comes.
    if (MonoBehaviour* b = ref.get()) {
      try {
        b->OnApplicationPause(paused);
      } catch (...) {
        Registry::ReportException(b, "OnApplicationPause");
      }
    }
  }
  // Because the loop walks a copy, a listener removed by an earlier one is still called this time,
  // and one added meanwhile is not.
  auto listeners = s.pauseListeners;  // a listener may remove itself
  for (auto& l : listeners) {
    try {
      l.fn(paused);
    } catch (const std::exception& e) {
      Log::Error(std::string("Exception in a pause listener: ") + e.what());
    }
  }
}

void Engine::Quit() {
  State& s = *state_;
  if (s.quit) return;
  // Set first, so a callback that calls Quit again returns immediately. Nothing is torn down here;
  // that is left to Shutdown.
  s.quit = true;
  for (const Ref<MonoBehaviour>& ref : Registry::AwakeActiveBehaviours()) {
    if (MonoBehaviour* b = ref.get()) {
      try {
        b->OnApplicationQuit();
      } catch (...) {
        Registry::ReportException(b, "OnApplicationQuit");
      }
    }
  }
  auto listeners = s.quitListeners;
  for (auto& l : listeners) {
    try {
      l.fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("Exception in a quit listener: ") + e.what());
    }
  }
}

void Engine::Shutdown() {
  State& s = *state_;
  s.tasks.StopEverything();
  Registry::DestroyEverything();
  // Repeated because destruction callbacks may have started new coroutines after the first stop.
  s.tasks.StopEverything();
  for (auto& list : s.hooks) list.clear();
  s.hooksRemoved = false;
  s.pauseListeners.clear();
  s.quitListeners.clear();
  s.paused = false;
  s.quit = false;
  detail::g_time = {};
  // Restarts time from the present, so the next frame's delta does not include the time before the
  // shutdown.
  detail::g_time.startClock = detail::g_time.lastClock = clock_->Now();
}

}  // namespace engine
