#include "widgets/MouseEventTrigger.h"

#include "engine/scene/ComponentRegistry.h"

namespace vantaro {


}  // namespace vantaro
