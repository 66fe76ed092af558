#pragma once
// The memory the process holds, for scripts that watch for leaks (exec's App.ResidentBytes).
#include <cstdint>

namespace vantaro::app {

// Bytes in use, after the allocator has returned what it can; -1 when the platform cannot tell.
int64_t ResidentBytes();

}  // namespace vantaro::app
