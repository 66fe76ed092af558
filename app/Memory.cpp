#include "app/Memory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include "engine/io/Files.h"

namespace vantaro::app {

int64_t ResidentBytes() {
  // Free heap pages go back to the system first, so the figure is memory in use rather than what
  // the allocator keeps at hand. The second field of /proc/self/statm: resident pages.
  malloc_trim(0);
  auto statm = engine::fs::ReadText("/proc/self/statm");
  long long pages = 0, size = 0;
  if (!statm || std::sscanf(statm->c_str(), "%lld %lld", &size, &pages) != 2) return -1;
  return static_cast<int64_t>(pages) * ::sysconf(_SC_PAGESIZE);
}

}  // namespace vantaro::app
