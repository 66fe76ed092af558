#include "app/Memory.h"

#include <malloc.h>

namespace vantaro::app {

// The WebAssembly memory never shrinks: what the allocator has handed out is the figure.
int64_t ResidentBytes() { return static_cast<int64_t>(mallinfo().uordblks); }

}  // namespace vantaro::app
