#pragma once
// MainThread: hands work from platform threads to the engine's main thread.
//
// Platform SDKs call their listeners on threads of their own; script calls and engine objects
// belong to the main thread. Post() is safe from any thread; RunPending() runs what was posted, in
// order, on the thread that calls it (the main thread, once per frame).
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::platformsvc {

class MainThread {
 public:
  // Makes the calling thread the main thread (the engine's thread binds itself at start).
  static void BindToCurrentThread();
  // Whether the calling thread is the bound main thread (true when none was bound yet).
  static bool IsCurrent();
  // Queues `work` for the main thread; safe from any thread.
  static void Post(std::function<void()> work);
  // Runs `work` now when called on the main thread, else posts it.
  static void RunOrPost(std::function<void()> work);
  // Runs everything posted so far (work posted meanwhile waits for the next call). Returns the
  // number of items run. Main thread only.
  static size_t RunPending();
  // Drops posted work that has not run (tests, and a shut-down engine).
  static void Clear();
  static size_t pendingCount();
};

}  // namespace engine::platformsvc
