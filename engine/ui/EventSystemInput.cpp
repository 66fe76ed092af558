#include "engine/ui/EventSystem.h"

namespace engine {

// Until the input devices exist, no pointer reaches the event system from the frame loop; tests
// and callers hand pointers to Process directly.
std::vector<PointerSample> EventSystem::ReadInput() { return {}; }

}  // namespace engine
