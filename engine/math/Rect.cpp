/*
 * Text forms of the two rectangle types, with stream output going through ToString, so Rect shows
 * two decimals there. RectInt prints its stored fields, not its sorted edges, so a negative width
 * appears as negative.
 */
#include "engine/math/Rect.h"

#include <ostream>

namespace engine {

std::string Rect::ToString() const { return ToString(2); }

std::string Rect::ToString(int decimals) const {
  using math_detail::FormatFloat;
  return "(x:" + FormatFloat(x, decimals) + ", y:" + FormatFloat(y, decimals) +
         ", width:" + FormatFloat(width, decimals) + ", height:" + FormatFloat(height, decimals) +
         ")";
}

std::ostream& operator<<(std::ostream& os, const Rect& r) { return os << r.ToString(); }

std::string RectInt::ToString() const {
  return "(x:" + std::to_string(x) + ", y:" + std::to_string(y) + ", width:" + std::to_string(width) +
         ", height:" + std::to_string(height) + ")";
}

std::ostream& operator<<(std::ostream& os, const RectInt& r) { return os << r.ToString(); }

}  // namespace engine
