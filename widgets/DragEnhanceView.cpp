#include "widgets/DragEnhanceView.h"

#include "engine/scene/ComponentRegistry.h"

namespace vantaro {


}  // namespace vantaro
