#pragma once
// Callbacks handed over by scripts, usable from logic code without the Lua API.
//
// script::Callback<R(Args...)> is a copyable function value. Made from a Lua function (by the
// binding), calling it runs the function in a protected call: a script error is logged with
// engine::Log::Error (message and traceback) and the call returns normally (a default R). Made from
// a C++ callable it simply calls it. An empty callback, and one whose State has been closed, is
// false and calling it does nothing.
//
// Two callbacks are equal when they call the same thing: both empty, copies of one another, or
// made from the same Lua function (so a script can remove what it added).
//
// script::CallbackList<Args...> is an ordered multicast list: Add appends (duplicates allowed),
// Invoke calls every entry in the order added, Remove takes out the last equal entry.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace script {

namespace detail {
struct StateCore;
}

// A registry reference to a Lua function of one State (defined with the binding, script/Lua.h).
class LuaFunction;

namespace detail {
// Whether the State the function belongs to is still open.
bool IsAlive(const LuaFunction& function) noexcept;
// The identity of the Lua function (equal for the same function value).
const void* IdentityOf(const LuaFunction& function) noexcept;
const StateCore* CoreOf(const LuaFunction& function) noexcept;
}  // namespace detail

template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  using Function = std::function<R(Args...)>;

  Callback() noexcept = default;
  Callback(std::nullptr_t) noexcept {}
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Callback> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
  Callback(F&& f) {
    Function fn(std::forward<F>(f));
    if (fn) impl_ = std::make_shared<const Impl>(Impl{std::move(fn), nullptr});
  }
  // A callable that runs the Lua function `lua` (`fn` does the calling); made by the binding.
  Callback(Function fn, std::shared_ptr<const LuaFunction> lua)
      : impl_(std::make_shared<const Impl>(Impl{std::move(fn), std::move(lua)})) {}

  // True when there is something to call: a C++ callable, or a Lua function of an open State.
  explicit operator bool() const noexcept {
    return impl_ != nullptr && (impl_->lua == nullptr || detail::IsAlive(*impl_->lua));
  }
  // Whether nothing at all was given (a null from the script), as opposed to a stale function.
  bool empty() const noexcept { return impl_ == nullptr; }

  R operator()(Args... args) const {
    if (impl_ == nullptr) {
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    // Held while it runs: the function may overwrite or destroy the member this callback is.
    const std::shared_ptr<const Impl> running = impl_;
    return running->fn(std::forward<Args>(args)...);
  }

  // The Lua function behind the callback, if it was made from one.
  const LuaFunction* lua() const noexcept { return impl_ ? impl_->lua.get() : nullptr; }

  friend bool operator==(const Callback& a, const Callback& b) noexcept {
    if (a.impl_ == b.impl_) return true;
    if (a.impl_ == nullptr || b.impl_ == nullptr) return false;
    if (a.impl_->lua == nullptr || b.impl_->lua == nullptr) return false;
    return detail::CoreOf(*a.impl_->lua) == detail::CoreOf(*b.impl_->lua) &&
           detail::IdentityOf(*a.impl_->lua) == detail::IdentityOf(*b.impl_->lua);
  }

 private:
  struct Impl {
    Function fn;
    std::shared_ptr<const LuaFunction> lua;
  };
  std::shared_ptr<const Impl> impl_;
};

template <class... Args>
class CallbackList {
 public:
  using Entry = Callback<void(Args...)>;

  CallbackList() = default;
  // A list holding `entry` alone (or nothing for an empty one): what writing a function to a
  // callback-list field gives.
  CallbackList(Entry entry) { Add(std::move(entry)); }

  // Appends; an empty callback adds nothing.
  void Add(Entry entry) {
    if (!entry.empty()) entries_.push_back(std::move(entry));
  }
  // Removes the last entry equal to `entry`; false when there is none.
  bool Remove(const Entry& entry) {
    for (size_t i = entries_.size(); i-- > 0;) {
      if (entries_[i] == entry) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }
  void Clear() { entries_.clear(); }

  bool empty() const noexcept { return entries_.empty(); }
  size_t size() const noexcept { return entries_.size(); }
  const std::vector<Entry>& entries() const noexcept { return entries_; }

  // Calls every entry in order. Entries added or removed by a running entry take effect from the
  // next Invoke (the list is copied first).
  void Invoke(Args... args) const {
    if (entries_.empty()) return;
    if (entries_.size() == 1) {
      Entry only = entries_.front();
      only(args...);
      return;
    }
    std::vector<Entry> snapshot = entries_;
    for (const Entry& entry : snapshot) entry(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

  CallbackList& operator+=(Entry entry) {
    Add(std::move(entry));
    return *this;
  }
  CallbackList& operator-=(const Entry& entry) {
    Remove(entry);
    return *this;
  }

 private:
  std::vector<Entry> entries_;
};

}  // namespace script
