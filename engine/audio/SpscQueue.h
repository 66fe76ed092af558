#pragma once
// A bounded single-producer, single-consumer queue: one thread pushes, one other pops, neither
// takes a lock. Values are moved in and out of fixed slots, so nothing allocates after
// construction. The consumer can sleep until something arrives, the producer until there is room
// (std::atomic wait/notify, a futex on Linux, touched only when one side actually waits).
#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace engine {

template <class T, size_t Capacity>
class SpscQueue {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

 public:
  // Producer side. False when full.
  bool TryPush(T&& value) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
    slots_[tail & (Capacity - 1)] = std::move(value);
    tail_.store(tail + 1, std::memory_order_release);
    tail_.notify_one();
    return true;
  }
  // Producer side: sleeps while the queue is full.
  void WaitForRoom() {
    const size_t head = head_.load(std::memory_order_acquire);
    if (tail_.load(std::memory_order_relaxed) - head == Capacity) head_.wait(head, std::memory_order_acquire);
  }

  // Consumer side. False when empty; the slot is left holding a default value.
  bool TryPop(T& out) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    out = std::move(slots_[head & (Capacity - 1)]);
    slots_[head & (Capacity - 1)] = T{};
    head_.store(head + 1, std::memory_order_release);
    head_.notify_one();
    return true;
  }
  // Consumer side: sleeps while the queue is empty.
  void WaitForData() {
    const size_t tail = tail_.load(std::memory_order_acquire);
    if (tail == head_.load(std::memory_order_relaxed)) tail_.wait(tail, std::memory_order_acquire);
  }

 private:
  std::array<T, Capacity> slots_{};
  alignas(64) std::atomic<size_t> head_{0};  // next slot to pop (the consumer's)
  alignas(64) std::atomic<size_t> tail_{0};  // next slot to push (the producer's)
};

}  // namespace engine
