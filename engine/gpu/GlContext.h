#pragma once
// The process's one OpenGL ES 3 context, made on first use.
//
// Headless it is an EGL context on the surfaceless platform (Mesa's llvmpipe where there is no
// GPU), falling back to a small pbuffer on the default display. A window may install its own
// context instead (Adopt) before anything draws. When no context can be made, Ensure() logs one
// error naming what is missing and returns false from then on: callers skip their drawing.
#include <string>

namespace engine::gpu {

class GlContext {
 public:
  // Makes the context current, creating it on first call. False when none can be made.
  static bool Ensure();
  // Whether a context exists now (never creates one): GL objects are only freed while it does.
  static bool alive();
  // Why the context could not be made (empty while none was attempted or it succeeded).
  static const std::string& failure();
  // The renderer string of the driver ("llvmpipe (LLVM 15.0.7, 256 bits)"), empty without context.
  static std::string renderer();

  // A context made by someone else (the window) becomes the process's context. `release` runs
  // at shutdown. Only valid before the first Ensure() made a headless one.
  using Release = void (*)();
  static void Adopt(Release release);
  // Destroys the context (GL objects still alive leak with it; only at process end).
  static void Shutdown();
};

}  // namespace engine::gpu
