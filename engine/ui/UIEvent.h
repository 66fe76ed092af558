#pragma once
// UIEvent<Args...>: the listener list of a UI control (Button.onClick, Slider.onValueChanged).
// Listeners run in the order added; one added or removed by a running listener takes effect from
// the next Invoke. A listener may carry a key (scripts pass the identity of their function) so that
// RemoveListener finds it again.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... A>
class UIEvent {
 public:
  using Listener = std::function<void(A...)>;

  void AddListener(Listener listener, const void* key = nullptr, const void* scope = nullptr) {
    if (listener) entries_.push_back(Entry{std::move(listener), key, scope});
  }
  // Removes the most recent listener added with `key` (and `scope`); false when there is none.
  bool RemoveListener(const void* key, const void* scope = nullptr) {
    if (key == nullptr) return false;
    for (size_t i = entries_.size(); i-- > 0;) {
      if (entries_[i].key == key && entries_[i].scope == scope) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }
  void RemoveAllListeners() { entries_.clear(); }
  int listenerCount() const { return static_cast<int>(entries_.size()); }

  void Invoke(A... args) const {
    if (entries_.empty()) return;
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& entry : snapshot) entry.listener(args...);
  }

 private:
  struct Entry {
    Listener listener;
    const void* key;
    const void* scope;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
