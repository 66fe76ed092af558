/*
 * Keeps one process-wide queue of work and the id of the thread that counts as main. Posting
 * appends under the mutex; RunPending() takes the whole list out and runs it with the mutex
 * released, so an item may post more work or call IsCurrent() without deadlock.
 */
#include "engine/platformsvc/MainThread.h"

#include <atomic>
#include <exception>
#include <string>

#include "engine/log/Log.h"

namespace engine::platformsvc {
namespace {

struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> items;
  std::atomic<bool> bound{false};
  std::thread::id main;
};

Queue& queue() {
  static Queue q;
  return q;
}

}  // namespace

void MainThread::BindToCurrentThread() {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  q.main = std::this_thread::get_id();
  q.bound = true;
}

bool MainThread::IsCurrent() {
  Queue& q = queue();
  // Before any binding every thread passes as the main one, so RunOrPost() runs its work on the
  // caller's thread.
  if (!q.bound) return true;
  std::lock_guard lock(q.mutex);
  return q.main == std::this_thread::get_id();
}

void MainThread::Post(std::function<void()> work) {
  if (!work) return;
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  q.items.push_back(std::move(work));
}

void MainThread::RunOrPost(std::function<void()> work) {
  if (!work) return;
  if (IsCurrent()) work();
  else Post(std::move(work));
}

size_t MainThread::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    // The swap fixes the batch, so an item that posts itself again cannot keep this call running
    // forever.
    batch.swap(q.items);
  }
  // One failing item must not take the rest of the batch with it.
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& error) {
      engine::Log::Error(std::string("platform result failed on the main thread: ") + error.what());
    }
  }
  // Items that threw are counted too: three items with one failure return 3.
  return batch.size();
}

void MainThread::Clear() {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  q.items.clear();
}

size_t MainThread::pendingCount() {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  return q.items.size();
}

}  // namespace engine::platformsvc
