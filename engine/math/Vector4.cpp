/*
 * Turns a four-component vector into text, with two decimals unless the caller gives a count; the
 * stream operator takes the two-decimal form.
 */
#include "engine/math/Vector4.h"

#include <ostream>

namespace engine {

std::string Vector4::ToString() const { return ToString(2); }

std::string Vector4::ToString(int decimals) const {
  using math_detail::FormatFloat;
  return "(" + FormatFloat(x, decimals) + ", " + FormatFloat(y, decimals) + ", " +
         FormatFloat(z, decimals) + ", " + FormatFloat(w, decimals) + ")";
}

std::ostream& operator<<(std::ostream& os, const Vector4& v) { return os << v.ToString(); }

}  // namespace engine
