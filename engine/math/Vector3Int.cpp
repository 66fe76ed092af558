/*
 * Writes an integer vector as text, for example "(1, -2, 3)", for both ToString and streams.
 */
#include "engine/math/Vector3Int.h"

#include <ostream>

namespace engine {

std::string Vector3Int::ToString() const {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + ")";
}

std::ostream& operator<<(std::ostream& os, const Vector3Int& v) { return os << v.ToString(); }

}  // namespace engine
