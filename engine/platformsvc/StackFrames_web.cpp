#include "engine/platformsvc/StackFrames.h"

#include <emscripten/emscripten.h>
#include <unistd.h>

#include <cstring>

namespace engine::platformsvc {

// WebAssembly has no addressable return addresses: the record carries the browser's own stack
// text (function names of the module), taken when it is written.
int CaptureStackFrames(void**, int) { return 0; }

void WriteStackFrames(void* const*, int, int fd) {
  static char text[16 * 1024];
  const int size = emscripten_get_callstack(EM_LOG_C_STACK | EM_LOG_NO_PATHS, text, sizeof text);
  if (size <= 0) return;
  const size_t length = strnlen(text, sizeof text);
  size_t written = 0;
  while (written < length) {
    const ssize_t n = ::write(fd, text + written, length - written);
    if (n <= 0) return;
    written += size_t(n);
  }
}

}  // namespace engine::platformsvc
