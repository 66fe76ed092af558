#include "widgets/UITouch.h"

#include "engine/scene/ComponentRegistry.h"

namespace vantaro {


}  // namespace vantaro
