/*
 * Keeps one process-wide atomic tally of GL objects, so changes made on different threads are not
 * lost.
 */
#include "engine/gpu/GlObjects.h"

#include <atomic>

namespace engine::gpu {
namespace {
std::atomic<int64_t> g_liveGlObjects{0};
}

void GlObjects::Made(int count) { g_liveGlObjects += count; }
void GlObjects::Freed(int count) { g_liveGlObjects -= count; }
int64_t GlObjects::live() { return g_liveGlObjects; }
void GlObjects::Reset() { g_liveGlObjects = 0; }

}  // namespace engine::gpu
