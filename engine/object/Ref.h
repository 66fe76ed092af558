#pragma once
// Ref<T>: a non-owning handle to an engine Object (slot index + generation, 8 bytes).
// get() gives the object while it lives and nullptr once it has been destroyed; a slot reused by
// a later object has a newer generation, so a stale Ref never reaches it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/object/Object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // A Ref of an object that is not registered (or null) is null.
  Ref(T* object) {
    const Object* base = object;
    if (base != nullptr && base->slot_ < detail::g_objectSlots.size() &&
        detail::g_objectSlots[base->slot_].object == base) {
      slot_ = base->slot_;
      generation_ = detail::g_objectSlots[slot_].generation;
    }
  }
  template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
  Ref(const Ref<U>& other) : slot_(other.slot_), generation_(other.generation_) {}

  T* get() const { return static_cast<T*>(detail::LookupObject(slot_, generation_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  // Checked downcast: null when the object is gone or is not a U.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  // Identity of the handle (slot and generation); 0 for a null Ref. Equal Refs have equal ids.
  uint64_t id() const { return (uint64_t(generation_) << 32) | slot_; }

  // Two Refs are equal when they were made from the same object (or are both empty).
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return slot_ == other.slot_ && generation_ == other.generation_;
  }
  // Compares with what the Ref reads now: a Ref to a destroyed object equals nullptr.
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  template <class U>
  friend class Ref;

  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
  size_t operator()(const engine::Ref<T>& ref) const noexcept { return std::hash<uint64_t>()(ref.id()); }
};
