/*
 * Formats an integer vector as text such as "(3, -4)"; the stream operator reuses ToString.
 */
#include "engine/math/Vector2Int.h"

#include <ostream>

namespace engine {

std::string Vector2Int::ToString() const {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::ostream& operator<<(std::ostream& os, const Vector2Int& v) { return os << v.ToString(); }

}  // namespace engine
