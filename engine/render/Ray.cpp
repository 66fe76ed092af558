/*
 * Formats a ray as text for logs and scripts.
 */
#include "engine/render/Ray.h"

namespace engine {

std::string Ray::ToString() const { return "Origin: " + origin.ToString() + ", Dir: " + direction.ToString(); }

}  // namespace engine
