/*
 * Registers the component, whose handlers are all inline in the header.
 */
#include "widgets/DragEnhanceView.h"

#include "engine/scene/ComponentRegistry.h"

namespace vantaro {

ENGINE_COMPONENT(DragEnhanceView);

}  // namespace vantaro
