// The window in the browser: the page's canvas ("#canvas") with its WebGL 2 context. Its drawing
// buffer has the size the program was given (the page passes the canvas's CSS size times the
// device pixel ratio); the page stretches it over the window. Mouse, wheel, touch and key events
// of the canvas are queued as they arrive (between frames) and fed into engine/input at the
// frame's input phase, in order. After each frame the screen buffer is copied to the canvas,
// which the browser shows when the frame yields.
#include <emscripten/html5.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/asset/Graphics.h"
#include "engine/asset/RenderTexture.h"
#include "engine/gpu/Gl.h"
#include "engine/gpu/GlContext.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/window/Window.h"

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr int kMouseFinger = 0;

bool g_open = false;
bool g_mouseAsTouch = false;

struct MouseMove { Vector2 at; bool leftHeld; };
struct MouseButton { Vector2 at; int button; bool down; };
struct Wheel { Vector2 delta; };
struct Touch { int finger; TouchAction action; Vector2 at; };
struct Text { std::string utf8; };
struct Backspace {};
struct ToolKey { std::string name; };
using WindowEvent = std::variant<MouseMove, MouseButton, Wheel, Touch, Text, Backspace, ToolKey>;
std::vector<WindowEvent> g_events;
std::function<void(const std::string&)> g_toolKeys;

// Canvas CSS pixels run downward from the top-left; the engine's pixels upward from the lower-left.
Vector2 ToScreen(double x, double y) {
  double w = 0, h = 0;
  emscripten_get_element_css_size(kCanvas, &w, &h);
  const double sx = w > 0 ? Screen::width() / w : 1.0;
  const double sy = h > 0 ? Screen::height() / h : 1.0;
  return {float(x * sx), float((h - y) * sy - 1)};
}

int ButtonOf(unsigned short dom) { return dom == 0 ? 0 : dom == 2 ? 1 : 2; }

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  const Vector2 at = ToScreen(e->targetX, e->targetY);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) g_events.push_back(MouseMove{at, (e->buttons & 1) != 0});
  else g_events.push_back(MouseButton{at, ButtonOf(e->button), type == EMSCRIPTEN_EVENT_MOUSEDOWN});
  return EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  // The page scrolls down for positive deltas; the engine's scroll is positive upward.
  g_events.push_back(Wheel{Vector2(float(-e->deltaX / 100), float(-e->deltaY / 100))});
  return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  const TouchAction action = type == EMSCRIPTEN_EVENT_TOUCHSTART ? TouchAction::Down
                             : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchAction::Move
                                                                   : TouchAction::Up;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    g_events.push_back(Touch{int(t.identifier), action, ToScreen(t.targetX, t.targetY)});
  }
  return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  // Every key pressed goes to the program's tools, by the name the page gives it ("F3", "Escape").
  if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat && e->key[0] != '\0') g_events.push_back(ToolKey{e->key});
  if (type == EMSCRIPTEN_EVENT_KEYDOWN && std::string(e->key) == "Backspace") {
    g_events.push_back(Backspace{});
    return EM_TRUE;
  }
  // A printable key names its character (one code point); named keys ("Enter", "Shift") do not.
  if (type == EMSCRIPTEN_EVENT_KEYPRESS && e->key[0] != '\0' && !e->ctrlKey && !e->metaKey) {
    const std::string key = e->key;
    const unsigned char lead = static_cast<unsigned char>(key[0]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (key.size() == length) g_events.push_back(Text{key});
  }
  return EM_FALSE;
}

InputField* SelectedField() {
  EventSystem* events = EventSystem::current();
  GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
  return selected ? selected->GetComponent<InputField>() : nullptr;
}

void Pump() {
  std::vector<WindowEvent> events;
  events.swap(g_events);
  for (const WindowEvent& event : events) {
    if (const auto* m = std::get_if<MouseMove>(&event)) {
      if (g_mouseAsTouch && m->leftHeld) Input::FeedTouch(kMouseFinger, TouchAction::Move, m->at);
      else Input::FeedMousePosition(m->at);
    } else if (const auto* b = std::get_if<MouseButton>(&event)) {
      if (g_mouseAsTouch && b->button == 0) {
        Input::FeedTouch(kMouseFinger, b->down ? TouchAction::Down : TouchAction::Up, b->at);
      } else {
        Input::FeedMousePosition(b->at);
        Input::FeedMouseButton(b->button, b->down);
      }
    } else if (const auto* w = std::get_if<Wheel>(&event)) {
      Input::FeedScroll(w->delta);
    } else if (const auto* t = std::get_if<Touch>(&event)) {
      Input::FeedTouch(t->finger, t->action, t->at);
    } else if (const auto* text = std::get_if<Text>(&event)) {
      if (InputField* field = SelectedField()) field->AppendText(text->utf8);
    } else if (std::holds_alternative<Backspace>(event)) {
      if (InputField* field = SelectedField()) field->Backspace();
    } else if (const auto* key = std::get_if<ToolKey>(&event)) {
      if (g_toolKeys) g_toolKeys(key->name);
    }
  }
}

void Present() {
  if (!g_open) return;
  RenderTexture* screen = Graphics::screenBuffer();
  if (!screen->BeginDraw()) return;
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, screen->width(), screen->height(), 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

}  // namespace

bool Window::supported() { return true; }

void Window::SetToolKeyListener(std::function<void(const std::string&)> listener) { g_toolKeys = std::move(listener); }

bool Window::Open(int width, int height, const std::string&, std::string& error) {
  if (g_open) return true;
  if (gpu::GlContext::alive()) {
    error = "a GL context exists already; the window must open before anything draws";
    return false;
  }
  if (emscripten_set_canvas_element_size(kCanvas, width, height) != EMSCRIPTEN_RESULT_SUCCESS) {
    error = "the page has no canvas (an element with the id \"canvas\")";
    return false;
  }
  if (!gpu::GlContext::Ensure()) {
    error = gpu::GlContext::failure();
    return false;
  }
  g_open = true;
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, &OnMouse);
  emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, &OnMouse);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, &OnMouse);
  emscripten_set_wheel_callback(kCanvas, nullptr, EM_TRUE, &OnWheel);
  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, &OnTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, &OnTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, &OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, &OnTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, &OnKey);
  emscripten_set_keypress_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, &OnKey);
  Log::Info("window: " + std::to_string(width) + "x" + std::to_string(height) + " on the page's canvas, " +
            gpu::GlContext::renderer());
  Screen::SetResolution(width, height);
  return true;
}

void Window::Attach(Engine& engine) {
  engine.AddFrameHook(FramePhase::Input, [] { Pump(); });
  engine.AddFrameHook(FramePhase::EndOfFrame, [] { Present(); });
}

void Window::SetMouseAsTouch(bool on) { g_mouseAsTouch = on; }
bool Window::mouseAsTouch() { return g_mouseAsTouch; }
bool Window::isOpen() { return g_open; }
unsigned long Window::x11Window() { return 0; }

void Window::Close() {
  if (g_open) gpu::GlContext::Shutdown();
  g_open = false;
}

}  // namespace engine
