// The browser's GL context: WebGL 2 (OpenGL ES 3.0) on the page's canvas, through emscripten's
// HTML5 API. The canvas is the page's "#canvas"; its drawing buffer is sized by the window seam.
#include <emscripten/html5.h>

#include <string>

#include "engine/gpu/Gl.h"
#include "engine/gpu/GlContext.h"
#include "engine/log/Log.h"

namespace engine::gpu {
namespace {

enum class State { None, Ready, Failed };

struct Context {
  State state = State::None;
  std::string failure;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = 0;
  GlContext::Release release = nullptr;

  // An adopted context has a callback and no handle, one made here has a handle and no callback;
  // both end in this function. Failed is left as it is, so Ensure does not try again after a
  // shutdown.
  void Destroy() {
    if (release) {
      release();
      release = nullptr;
    }
    if (handle > 0) emscripten_webgl_destroy_context(handle);
    handle = 0;
    if (state == State::Ready) state = State::None;
  }
};

Context& Current() {
  static Context* context = new Context;
  return *context;
}

std::string Create(Context& c) {
  EmscriptenWebGLContextAttributes attributes;
  // Fills in every attribute with its default, so it must come before the assignments below.
  emscripten_webgl_init_context_attributes(&attributes);
  // The default asks for WebGL 1, which has no ES 3 features.
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // An opaque canvas: alpha values left in the frame do not let the page show through.
  attributes.alpha = false;
  attributes.depth = true;
  attributes.stencil = true;
  attributes.antialias = false;
  // Screenshots and golden pictures read the frame back after it was shown.
  attributes.preserveDrawingBuffer = true;
  c.handle = emscripten_webgl_create_context("#canvas", &attributes);
  // Failure is reported as zero or a negative code. That code may stay in the handle, which is why
  // Destroy tests for a value above zero.
  if (c.handle <= 0) return "the browser gave no WebGL 2 context (error " + std::to_string(int(c.handle)) + ")";
  if (emscripten_webgl_make_context_current(c.handle) != EMSCRIPTEN_RESULT_SUCCESS) {
    // Released here because Ensure only records the failure and does not call Destroy.
    emscripten_webgl_destroy_context(c.handle);
    c.handle = 0;
    return "the WebGL 2 context could not be made current";
  }
  return {};
}

}  // namespace

bool GlContext::Ensure() {
  Context& c = Current();
  if (c.state == State::Ready) return true;
  if (c.state == State::Failed) return false;
  std::string error = Create(c);
  if (!error.empty()) {
    // From here on Ensure returns false at once, so the error is logged a single time however
    // often drawing is attempted.
    c.state = State::Failed;
    c.failure = "no OpenGL ES 3 context could be made: " + error;
    Log::Error("Graphics: " + c.failure);
    return false;
  }
  c.state = State::Ready;
  return true;
}

bool GlContext::alive() { return Current().state == State::Ready; }

const std::string& GlContext::failure() { return Current().failure; }

std::string GlContext::renderer() {
  if (!alive()) return {};
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return text ? text : "";
}

void GlContext::Adopt(Release release) {
  Context& c = Current();
  // Ends the context held so far, running its callback if it was adopted, before the new callback
  // takes its place.
  c.Destroy();
  c.release = release;
  c.state = State::Ready;
}

void GlContext::Shutdown() { Current().Destroy(); }

}  // namespace engine::gpu
