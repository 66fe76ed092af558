/*
 * Captures and writes native stacks through the backtrace calls of execinfo.
 */
#include "engine/platformsvc/StackFrames.h"

#include <execinfo.h>

namespace engine::platformsvc {

int CaptureStackFrames(void** frames, int max) { return backtrace(frames, max); }

// Unlike backtrace_symbols, this call needs no malloc, which a crash handler can't rely on.
void WriteStackFrames(void* const* frames, int count, int fd) { backtrace_symbols_fd(frames, count, fd); }

}  // namespace engine::platformsvc
