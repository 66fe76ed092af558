#include "engine/task/AsyncOperation.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/log/Log.h"

namespace engine {

void AsyncOperation::SetProgress(float progress) {
  if (!done_) progress_ = std::clamp(progress, 0.0f, 1.0f);
}

void AsyncOperation::Complete() {
  if (done_) return;
  done_ = true;
  progress_ = 1.0f;
  // Callbacks may add callbacks (run at once, since done) or drop the last owner of the
  // operation; move them out first.
  auto callbacks = std::move(callbacks_);
  callbacks_.clear();
  for (auto& callback : callbacks) {
    try {
      callback();
    } catch (const std::exception& e) {
      Log::Error(std::string("Exception in a completion callback: ") + e.what());
    } catch (...) {
      Log::Error("Exception in a completion callback: unknown exception");
    }
  }
}

void AsyncOperation::OnCompleted(std::function<void()> callback) {
  if (!callback) return;
  if (!done_) {
    callbacks_.push_back(std::move(callback));
    return;
  }
  try {
    callback();
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in a completion callback: ") + e.what());
  } catch (...) {
    Log::Error("Exception in a completion callback: unknown exception");
  }
}

}  // namespace engine
