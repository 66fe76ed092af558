#pragma once
// The calling thread's stack for crash records. Both are async-signal-safe once the first
// capture (outside any handler) has loaded the unwinder.
namespace engine::platformsvc {

// Fills up to `max` return addresses, innermost first; how many.
int CaptureStackFrames(void** frames, int max);
// Writes the frames, one line each with its symbol where known, to the descriptor.
void WriteStackFrames(void* const* frames, int count, int fd);

}  // namespace engine::platformsvc
