/*
 * Puts the engine in one desktop window through SDL2 and turns that window's events into engine
 * input. Open creates the window and its OpenGL ES 3 context, then hands the release function to
 * GlContext; Close goes back through GlContext. Attach adds two frame hooks: the Input phase
 * drains SDL's event queue into Input, the selected text field and the tool key listener, and the
 * end of the frame copies the screen buffer to the window. The window, the context and the
 * settings are file-level state, so there is one window per process. Built without SDL2, the same
 * functions are stubs and Open reports an error.
 */
#include "engine/window/Window.h"

// Before SDL's headers, which bring X11's macros (Bool, None, ...).
#include "engine/object/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

#ifdef VANTARO_HAS_SDL2
#include <SDL.h>
#include <SDL_syswm.h>

#include "engine/asset/Graphics.h"
#include "engine/asset/RenderTexture.h"
#include "engine/gpu/Gl.h"
#include "engine/gpu/GlContext.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/render/Screen.h"
#endif

namespace engine {

#ifdef VANTARO_HAS_SDL2
namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
bool g_mouseAsTouch = false;
std::function<void(const std::string&)> g_toolKeys;
constexpr int kMouseFinger = 0;

// The context goes before the window it was made for. Nulling both makes a repeated call harmless
// and lets Open's failure paths use it at any stage.
void Release() {
  if (g_context) SDL_GL_DeleteContext(g_context);
  if (g_window) SDL_DestroyWindow(g_window);
  g_context = nullptr;
  g_window = nullptr;
  // The video subsystem stays up until the process ends: quitting it unloads the window-system
  // and GL libraries that the driver's own bookkeeping still points into.
}

// Window pixels run downward; the engine's upward from the lower-left corner.
Vector2 ToScreen(int x, int y) {
  // Scales from window size to Screen size, which may differ. With a 400x300 window and an 800x600
  // screen, (100, 0) in the top row becomes (200, 598), and the bottom row, y = 299, becomes 0. A
  // zero window size falls back to a scale of 1 instead of dividing by zero.
  int w = 0, h = 0;
  SDL_GetWindowSize(g_window, &w, &h);
  const float sx = w > 0 ? float(Screen::width()) / float(w) : 1.0f;
  const float sy = h > 0 ? float(Screen::height()) / float(h) : 1.0f;
  return {float(x) * sx, float(h - 1 - y) * sy};
}

// Typed text goes to the input field the event system has selected, as the phone's keyboard does.
InputField* SelectedField() {
  EventSystem* events = EventSystem::current();
  GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
  return selected ? selected->GetComponent<InputField>() : nullptr;
}

// Left is 0, right is 1; the middle button and any extra ones share 2.
int ButtonOf(uint8_t sdl) { return sdl == SDL_BUTTON_LEFT ? 0 : sdl == SDL_BUTTON_RIGHT ? 1 : 2; }

void Pump(Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: engine.Quit(); break;
      case SDL_MOUSEMOTION:
        // SDL also synthesizes mouse events from touches. The finger events below already report
        // those, so letting them through would feed each touch twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // Only a drag with the left button held counts as a moving finger; plain hovering still
        // feeds the mouse position.
        if (g_mouseAsTouch && (e.motion.state & SDL_BUTTON_LMASK) != 0)
          Input::FeedTouch(kMouseFinger, TouchAction::Move, ToScreen(e.motion.x, e.motion.y));
        else
          Input::FeedMousePosition(ToScreen(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (g_mouseAsTouch && e.button.button == SDL_BUTTON_LEFT) {
          Input::FeedTouch(kMouseFinger, e.type == SDL_MOUSEBUTTONDOWN ? TouchAction::Down : TouchAction::Up,
                           ToScreen(e.button.x, e.button.y));
          break;
        }
        // The position goes first, so the button change is fed with the pointer already at the
        // click.
        Input::FeedMousePosition(ToScreen(e.button.x, e.button.y));
        Input::FeedMouseButton(ButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_TEXTINPUT:
        if (InputField* field = SelectedField()) field->AppendText(e.text.text);
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_BACKSPACE)
          if (InputField* field = SelectedField()) field->Backspace();
        // Key repeats are dropped here but not for Backspace above, so holding it keeps deleting
        // while the listener hears one press. The listener is called even when a field is
        // selected.
        if (g_toolKeys && e.key.repeat == 0) g_toolKeys(SDL_GetKeyName(e.key.keysym.sym));
        break;
      case SDL_MOUSEWHEEL: Input::FeedScroll(Vector2(float(e.wheel.x), float(e.wheel.y))); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window, so they become window pixels
        // first: 0.5 across an 800 wide window is x = 400.
        int w = 0, h = 0;
        SDL_GetWindowSize(g_window, &w, &h);
        const TouchAction action = e.type == SDL_FINGERDOWN ? TouchAction::Down
                                   : e.type == SDL_FINGERUP ? TouchAction::Up
                                                            : TouchAction::Move;
        Input::FeedTouch(int(e.tfinger.fingerId), action,
                         ToScreen(int(e.tfinger.x * float(w)), int(e.tfinger.y * float(h))));
        break;
      }
      default: break;
    }
  }
}

// Copies the screen buffer to the window and shows it.
void Present() {
  if (!g_window) return;
  RenderTexture* screen = Graphics::screenBuffer();
  if (!screen->BeginDraw()) return;
  int w = 0, h = 0;
  // The drawable size is in real pixels and can exceed the window size on high-density displays.
  SDL_GL_GetDrawableSize(g_window, &w, &h);
  // Only the draw binding moves to the window; the blit reads from whatever framebuffer is bound
  // for reading. Linear filtering covers differing sizes.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, screen->width(), screen->height(), 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  SDL_GL_SwapWindow(g_window);
}

}  // namespace

bool Window::supported() { return true; }

void Window::SetToolKeyListener(std::function<void(const std::string&)> listener) { g_toolKeys = std::move(listener); }

bool Window::Open(int width, int height, const std::string& title, std::string& error) {
  // A second call keeps the existing window and ignores the new size and title.
  if (g_window) return true;
  if (gpu::GlContext::alive()) {
    error = "a GL context exists already; the window must open before anything draws";
    return false;
  }
  // Both hints must be set before the video subsystem starts and the window is made, since SDL
  // consults them then.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the window system: ") + SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to an invisible window; asked for a window, say so instead.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // A driver named explicitly in SDL_VIDEODRIVER is accepted, even an invisible one.
  if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set or not reachable)";
    Release();
    // Nothing of the window system or GL is loaded yet, so the subsystem can go: left up on this
    // driver, every later Open would fail even once the display is reachable.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // SDL applies these attributes while creating the window and context, so they must come before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  g_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (g_window == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    Release();
    return false;
  }
  g_context = SDL_GL_CreateContext(g_window);
  if (g_context == nullptr) {
    error = std::string("cannot make an OpenGL ES 3 context for the window: ") + SDL_GetError();
    Release();
    return false;
  }
  // Swapping does not wait for the display's refresh, so presenting does not pace the frame loop.
  SDL_GL_SetSwapInterval(0);
  SDL_StartTextInput();
  gpu::GlContext::Adopt(&Release);
  Log::Info(std::string("window: ") + std::to_string(width) + "x" + std::to_string(height) + " on " +
            SDL_GetCurrentVideoDriver() + ", " + gpu::GlContext::renderer());
  Screen::SetResolution(width, height);
  return true;
}

void Window::Attach(Engine& engine) {
  // Each call adds another pair of hooks, so call it once per engine.
  engine.AddFrameHook(FramePhase::Input, [&engine] { Pump(engine); });
  engine.AddFrameHook(FramePhase::EndOfFrame, [] { Present(); });
}

bool Window::isOpen() { return g_window != nullptr; }

void Window::SetMouseAsTouch(bool on) { g_mouseAsTouch = on; }
bool Window::mouseAsTouch() { return g_mouseAsTouch; }

unsigned long Window::x11Window() {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL checks this version to know the struct's layout, and the query fails without it. Under
  // another window system, such as Wayland, the result is 0.
  SDL_VERSION(&info.version);
  if (g_window && SDL_GetWindowWMInfo(g_window, &info) && info.subsystem == SDL_SYSWM_X11)
    return static_cast<unsigned long>(info.info.x11.window);
#endif
  return 0;
}

void Window::Close() {
  if (g_window) gpu::GlContext::Shutdown();
}

#else

bool Window::supported() { return false; }
bool Window::Open(int, int, const std::string&, std::string& error) {
  error = "this build has no window support (it was built without SDL2)";
  return false;
}
void Window::Attach(Engine&) {}
void Window::SetMouseAsTouch(bool) {}
bool Window::mouseAsTouch() { return false; }
bool Window::isOpen() { return false; }
void Window::SetToolKeyListener(std::function<void(const std::string&)>) {}
unsigned long Window::x11Window() { return 0; }
void Window::Close() {}

#endif

}  // namespace engine
