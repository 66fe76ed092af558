/*
 * Registers the component; its event forwarding is written inline in the class.
 */
#include "widgets/UITouch.h"

#include "engine/scene/ComponentRegistry.h"

namespace vantaro {

ENGINE_COMPONENT(UITouch);

}  // namespace vantaro
