/*
 * Makes the process's OpenGL ES 3 context through EGL when it is first needed and keeps it in one
 * shared record whose state is none, ready or failed. Ensure tries the surfaceless platform, then
 * the default display, and tears down the first attempt before starting the second. A failure is
 * remembered and not tried again. A context installed through Adopt uses the same record but
 * leaves the EGL handles empty, so tearing it down means just running its release callback.
 */
#include "engine/gpu/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

#include "engine/gpu/Gl.h"
#include "engine/gpu/GlObjects.h"
#include "engine/log/Log.h"

namespace engine::gpu {
namespace {

enum class State { None, Ready, Failed };

struct Context {
  State state = State::None;
  std::string failure;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  GlContext::Release release = nullptr;

  // Also works on a half-built context: each handle is tested before use and reset afterwards, so
  // a second call finds nothing to do. The callback is cleared once it has run, so it runs once
  // per Adopt.
  void Destroy() {
    if (release) {
      release();
      release = nullptr;
    }
    if (display != EGL_NO_DISPLAY) {
      // Unbound first, because EGL puts off destroying a context or surface for as long as it is
      // current.
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
      if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
      eglTerminate(display);
      eglReleaseThread();
    }
    display = EGL_NO_DISPLAY;
    context = EGL_NO_CONTEXT;
    surface = EGL_NO_SURFACE;
    // Ready falls back to None, so a later Ensure makes a new context. Failed is kept, which is
    // what stops further attempts.
    if (state == State::Ready) state = State::None;
  }
};

// Never destroyed: textures freed during static destruction still ask whether it is alive.
Context& Current() {
  static Context* context = new Context;
  return *context;
}

// eglGetError also clears the stored error, so this has to run straight after the failing call,
// before any other EGL call.
std::string EglError(const char* what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", eglGetError());
  return std::string(what) + " failed (EGL error " + code + ")";
}

// Matches whole names in a space-separated list, since one extension's name can begin another's.
// Looking for "EGL_KHR_image" in "EGL_KHR_image_base EGL_KHR_image", the hit at 0 is refused
// because '_' follows it, and the hit at 19 is accepted because it ends the list.
bool HasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  std::string_view all(list), wanted(name);
  for (size_t at = 0; (at = all.find(wanted, at)) != std::string_view::npos; at += wanted.size()) {
    bool startOk = at == 0 || all[at - 1] == ' ';
    bool endOk = at + wanted.size() == all.size() || all[at + wanted.size()] == ' ';
    if (startOk && endOk) return true;
  }
  return false;
}

// Tries one display: initialise, find an ES 3 config, make a context current (with a 1x1 pbuffer
// when the display cannot go surfaceless). Empty on success, else what failed.
std::string TryDisplay(Context& c, EGLDisplay display) {
  if (display == EGL_NO_DISPLAY) return "no EGL display";
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return EglError("eglInitialize");
  // Recorded as soon as the display is initialised, so that Destroy can terminate it if a later
  // step fails.
  c.display = display;
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return EglError("eglBindAPI(OpenGL ES)");
  const bool surfaceless = HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
  // The surface type is given even when no surface is needed: left out, EGL would ask for window
  // support, which a headless display may not offer. A mask of 0 asks for nothing.
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                     EGL_SURFACE_TYPE,    surfaceless ? 0 : EGL_PBUFFER_BIT,
                                     EGL_RED_SIZE,        8,
                                     EGL_GREEN_SIZE,      8,
                                     EGL_BLUE_SIZE,       8,
                                     EGL_ALPHA_SIZE,      8,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig also succeeds when no config matches, so the count has to be tested too.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
    return "no EGL config with OpenGL ES 3 rendering";
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  c.context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (c.context == EGL_NO_CONTEXT) return EglError("eglCreateContext(OpenGL ES 3.0)");
  if (!surfaceless) {
    const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    c.surface = eglCreatePbufferSurface(display, config, pbuffer);
    if (c.surface == EGL_NO_SURFACE) return EglError("eglCreatePbufferSurface");
  }
  // On a surfaceless display c.surface is still EGL_NO_SURFACE here, which the extension allows
  // together with a real context.
  if (!eglMakeCurrent(display, c.surface, c.surface, c.context)) return EglError("eglMakeCurrent");
  return {};
}

std::string Create(Context& c) {
  // Asked without a display, EGL lists its client extensions, or gives null if it has no such
  // list; HasExtension takes null as not found.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  std::string surfacelessError = "the EGL surfaceless platform (EGL_MESA_platform_surfaceless) is not available";
  if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      surfacelessError = TryDisplay(c, getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
      if (surfacelessError.empty()) return {};
      // Without this the second attempt would overwrite the handles of the first, and they could
      // no longer be released.
      c.Destroy();
    }
  }
  std::string defaultError = TryDisplay(c, eglGetDisplay(EGL_DEFAULT_DISPLAY));
  if (defaultError.empty()) return {};
  c.Destroy();
  return "surfaceless platform: " + surfacelessError + "; default display: " + defaultError +
         " (install Mesa's EGL and GLES drivers: libegl-mesa0, libgl1-mesa-dri)";
}

}  // namespace

bool GlContext::Ensure() {
  Context& c = Current();
  if (c.state == State::Ready) return true;
  if (c.state == State::Failed) return false;
  std::string error = Create(c);
  if (!error.empty()) {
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
  // Destroy comes before the assignment because it runs and clears whatever callback is stored,
  // which would otherwise be the new one.
  c.Destroy();
  c.release = release;
  c.state = State::Ready;
}

void GlContext::Shutdown() {
  // The count is cleared last, so objects that the release callback takes off it cannot push it
  // below zero after the reset.
  Current().Destroy();
  GlObjects::Reset();
}

}  // namespace engine::gpu
