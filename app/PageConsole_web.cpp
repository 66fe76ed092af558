// The page's script console: what `run --console` reads from a terminal, the page takes from
// JavaScript (the browser's developer console, or a test driving the page):
//
//   Module.ccall("vantaro_lua", "string", ["string"], ["Demo.EntryPosition('Puzzle')"])  // "480\t300"
//
// A line runs in the app's script environment, between frames (the browser never calls this
// inside one); an expression gives its values, tab-separated, a statement "". An error gives its
// message with the traceback after "error: "; with no script environment yet, "error: no script
// environment". vantaro_quit ends the run as the app's own quit does (the page calls it when it
// is hidden or left, so stored settings are saved). vantaro_match_golden compares the screen as
// last drawn with a PNG in the page's file system, as `exec`'s App.MatchGolden does: "" when
// every pixel is within the tolerance, else what differs (the pictures written to OUT).
#include <emscripten/emscripten.h>

#include <string>

#include "app/Console.h"
#include "app/Screenshot.h"
#include "engine/loop/Engine.h"
#include "engine/storage/PlayerPrefs.h"
#include "script/State.h"

namespace {

std::string g_pageConsoleAnswer;  // what the last line gave, alive until the next one

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* vantaro_lua(const char* line) {
  script::State* env = vantaro::app::AppScriptEnvironment();
  if (env == nullptr) {
    g_pageConsoleAnswer = "error: no script environment";
    return g_pageConsoleAnswer.c_str();
  }
  std::string pending, out, err;
  vantaro::app::Console::RunLine(env->L(), pending, line ? line : "", out, err);
  if (!pending.empty()) err = "the line is not a complete chunk\n";
  if (!out.empty() && out.back() == '\n') out.pop_back();
  if (!err.empty() && err.back() == '\n') err.pop_back();
  g_pageConsoleAnswer = err.empty() ? out : "error: " + err;
  return g_pageConsoleAnswer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void vantaro_quit() {
  // Saved at once: a page being left may run no frame more.
  engine::PlayerPrefs::Save();
  if (engine::Engine* engine = engine::Engine::Current()) engine->Quit();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* vantaro_match_golden(const char* expected, int tolerance, const char* out,
                                                                 const char* name) {
  if (!expected || !out || !name || tolerance < 0 || tolerance > 255) {
    g_pageConsoleAnswer = "error: vantaro_match_golden wants a picture, a tolerance of 0 to 255, a folder and a name";
  } else {
    g_pageConsoleAnswer = vantaro::app::MatchScreen(expected, tolerance, out, name).value_or("");
  }
  return g_pageConsoleAnswer.c_str();
}
