/*
 * Checks the exit code on the calling thread and passes only a confirmed exit to the main thread,
 * where the current engine is looked up and quit.
 */
#include "platform/MyExitCallback.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/platformsvc/MainThread.h"

namespace vantaro {

void MyExitCallback::OnExit(int32_t code) {
  if (code != kExitConfirmed) return;
  engine::platformsvc::MainThread::RunOrPost([] {
    if (engine::Engine* engine = engine::Engine::Current()) engine->Quit();
    else engine::Log::Warning("exit confirmed, but no engine is running");
  });
}

}  // namespace vantaro
