/*
 * Registers the component, whose event handlers are defined inline in the header.
 */
#include "widgets/MouseEventTrigger.h"

#include "engine/scene/ComponentRegistry.h"

namespace vantaro {

ENGINE_COMPONENT(MouseEventTrigger);

}  // namespace vantaro
