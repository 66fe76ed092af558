#pragma once
// AsyncOperation: something that completes later (web request, bundle load, scene load), held by
// std::shared_ptr. A coroutine can `co_await op;` (see Task.h): it resumes in the Tasks phase of
// the frame after completion, or of the same frame when the operation completed before that phase
// began. An operation that is already done does not suspend the awaiting coroutine.
#include <functional>
#include <vector>

namespace engine {

class AsyncOperation {
 public:
  AsyncOperation() = default;
  virtual ~AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  bool isDone() const { return done_; }
  // 0 to 1; 1 once done.
  float progress() const { return progress_; }
  // Clamped to 0..1; ignored once done.
  void SetProgress(float progress);
  // Marks the operation done (progress 1) and runs the completion callbacks in the order they were
  // added. Only the first call acts. Exceptions from callbacks are logged.
  void Complete();
  // Runs `callback` on completion; at once when already done.
  void OnCompleted(std::function<void()> callback);

  // Scene loads hold their activation while this is false; other operations ignore it.
  bool allowSceneActivation() const { return allowSceneActivation_; }
  void SetAllowSceneActivation(bool allow) { allowSceneActivation_ = allow; }
  int priority() const { return priority_; }
  void SetPriority(int priority) { priority_ = priority; }

 private:
  std::vector<std::function<void()>> callbacks_;
  float progress_ = 0.0f;
  int priority_ = 0;
  bool done_ = false;
  bool allowSceneActivation_ = true;
};

}  // namespace engine
