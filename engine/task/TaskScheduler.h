#pragma once
// The engine's coroutine list (kernel-internal; behaviours use MonoBehaviour::StartCoroutine).
// Coroutines are kept in start order; a pass resumes every coroutine whose wait is over, once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/task/Task.h"

namespace engine {

class TaskScheduler {
 public:
  TaskScheduler() = default;
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;
  ~TaskScheduler();

  // Runs `task` up to its first suspension. `owner` may be null for an engine-level task that only
  // ends by itself, by Stop or by shutdown.
  Coroutine* Start(Task task, MonoBehaviour* owner);
  void Stop(Coroutine* coroutine);
  void StopAll(MonoBehaviour* owner);
  // Stops everything now (shutdown).
  void StopEverything();

  // The two resumption passes of a frame.
  void RunTasksPhase();
  void RunEndOfFramePhase();

  // Coroutines that have not ended (running or stopping).
  size_t count() const { return list_.size() - holes_; }
  // Counter of passes; a wait recorded in pass e is eligible in passes after e.
  uint64_t epoch() const { return epoch_; }

 private:
  void Resume(Coroutine* coroutine);
  void End(Coroutine* coroutine);
  // Runs the predicate of a WaitUntil/WaitWhile (false when there is none).
  bool Ask(Coroutine* coroutine);
  void Compact();

  std::vector<Coroutine*> list_;
  size_t holes_ = 0;
  uint64_t epoch_ = 1;
  int passDepth_ = 0;
};

}  // namespace engine
