/*
 * Registers the mask component, which has no fields to declare.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {

ENGINE_COMPONENT(RectMask2D);

}  // namespace engine
