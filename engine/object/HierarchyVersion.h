#pragma once
// A number that changes whenever the shape of the object world changes: a component attached or
// freed, a game object freed, a parent, a sibling order, a scene's roots or the scene list
// changed. What a walk over objects found (which components an object has, in which order the
// objects come) stays true while the number stays the same; activity, enabled flags and field
// values are not part of it and are read where they are used.
#include <cstdint>

namespace engine {

namespace detail {
inline uint64_t g_hierarchyVersion = 1;
inline void HierarchyChanged() { ++g_hierarchyVersion; }
}  // namespace detail

inline uint64_t HierarchyVersion() { return detail::g_hierarchyVersion; }

}  // namespace engine
