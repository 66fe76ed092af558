#pragma once
// A task handed to scripts without being started (the engine's coroutine type, held so a script can
// pass it on): `local t = launch:DoScreenShot(cb); launch:StartCoroutine(t)`. A handle starts once;
// starting it again is an error.
#include <memory>
#include <utility>

#include "engine/task/Task.h"

namespace script {

struct TaskHandle {
  explicit TaskHandle(engine::Task t) : task(std::move(t)) {}
  engine::Task task;
};

inline std::shared_ptr<TaskHandle> MakeTaskHandle(engine::Task task) {
  return std::make_shared<TaskHandle>(std::move(task));
}

}  // namespace script
