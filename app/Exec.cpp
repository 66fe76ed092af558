// `vantaro exec SCRIPT`: the engine with the whole binding, on a manual clock, running one script.
// The script advances time itself with App.RunFrames(n [, seconds per frame]). Its `print` writes
// plain text to stdout; log lines go to stderr, and App.LogLines() returns those written so far.
// App.Launch() starts the app of the packaged folder (the launch scene and its start flow) in the
// same engine, so a script can drive the app's screens: App.Call and App.Eval reach into the app's
// own script environment, App.Click/Drag/Type act as the user, App.Screenshot/MatchGolden read the
// drawn frame.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Api.h"
#include "app/Commands.h"
#include "app/Console.h"
#include "app/Folders.h"
#include "app/Install.h"
#include "app/Memory.h"
#include "app/Launch.h"
#include "app/Screenshot.h"
#include "core/GameLaunch.h"
#include "core/UIStart.h"
#include "engine/asset/Texture.h"
#include "engine/audio/AudioOutput.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/gpu/GlObjects.h"
#include "engine/input/Input.h"
#include "engine/io/Files.h"
#include "engine/lines/Polyline.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/time/DateTime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "script/Bindings.h"
#include "script/LuaApi.h"
#include "script/Registrar.h"
#include "script/State.h"

namespace vantaro::app {
namespace {

struct App {};

// Every log line written while the script runs, for App.LogLines.
engine::LogCapture* g_logLines = nullptr;
// The development server App.Launch started, stopped when the script ends.
std::unique_ptr<DevServer> g_devServer;
bool g_launched = false;

engine::ManualClock& ExecClock(const char* member) {
  engine::Engine* engine = engine::Engine::Current();
  auto* clock = engine ? dynamic_cast<engine::ManualClock*>(&engine->clock()) : nullptr;
  if (clock == nullptr) throw std::logic_error(std::string(member) + " needs the engine of vantaro exec");
  return *clock;
}

// With --console: the lines typed so far run after each frame, in the app's environment once
// App.Launch has made it, before that in the script's own.
Console* g_console = nullptr;
script::State* g_execState = nullptr;
void PollConsole() {
  if (g_console == nullptr) return;
  script::State* app = AppScriptEnvironment();
  g_console->Poll(app != nullptr ? app : g_execState);
}

void Frame(double seconds = 1.0 / 60.0) {
  ExecClock("App").Advance(seconds);
  engine::Engine::Current()->RunFrame();
  PollConsole();
}

// Frames until `done`, each advancing the clock by the real time it took but at least 1/60 s (so
// timed steps pass quickly and network replies arrive on time); false when `limit` real seconds
// passed first.
template <class Done>
bool RunUntil(Done done, double limit) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  while (!done()) {
    const auto now = Clock::now();
    if (std::chrono::duration<double>(now - start).count() > limit) return false;
    const double elapsed = std::chrono::duration<double>(now - last).count();
    last = now;
    Frame(std::max(elapsed, 1.0 / 60.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

constexpr double kLaunchLimit = 60;

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// Whether a log line from `from` on contains `text`.
bool LoggedSince(size_t from, const std::string& text) {
  const auto lines = g_logLines->Lines();
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].text.find(text) != std::string::npos) return true;
  return false;
}

// Starts the app; with `until`, stops as soon as a log line contains it (the start screen is then
// wherever it got to, and the script goes on from there).
void Launch(std::optional<std::string> until) {
  if (g_launched) throw std::logic_error("App.Launch: the app is already launched");
  ExecClock("App.Launch");
  g_launched = true;
  if (auto failure = LoadLaunchScene()) throw std::runtime_error("App.Launch: " + *failure);
  if (!engine::Object::FindObjectOfType<UIStart>(true))
    throw std::runtime_error("App.Launch: the launch scene has no start screen");
  g_devServer = StartDevServerIfNeeded(engine::Paths::packaged());
  const size_t from = g_logLines->Lines().size();
  auto done = [&] {
    return (until && LoggedSince(from, *until)) || UIStart::lastOutcome() != UIStart::Outcome::Pending;
  };
  if (!RunUntil(done, kLaunchLimit))
    throw std::runtime_error("App.Launch: the app did not " + (until ? "log \"" + *until + "\"" : std::string("start")) +
                             " within " + std::to_string(int(kLaunchLimit)) + " s" +
                             (UIStart::lastError().empty() ? "" : ": " + UIStart::lastError()));
  if (UIStart::lastOutcome() == UIStart::Outcome::Failed)
    throw std::runtime_error("App.Launch: the app did not start: " + UIStart::lastError());
  if (until && LoggedSince(from, *until)) return;
  Frame();  // the start screen's object goes at the end of the frame that entered
}

// The development server goes away and comes back on its port, for scripts that show what the app
// does while it is unreachable.
int g_devServerPort = 0;
void StopServer() {
  if (!g_devServer) throw std::logic_error("App.StopServer: no development server runs (App.Launch starts it)");
  g_devServerPort = g_devServer->port();
  g_devServer->Stop();
  g_devServer.reset();
}
void StartServer() {
  if (g_devServer || g_devServerPort == 0)
    throw std::logic_error("App.StartServer: App.StopServer did not stop a development server");
  auto server = std::make_unique<DevServer>(engine::Paths::packaged() + "/server");
  server->Start(g_devServerPort);
  g_devServer = std::move(server);
}

// Frames until a log line from `from` on contains `text`; `member` names the caller in errors.
void WaitForLine(const char* member, size_t from, const std::string& text, std::optional<double> seconds) {
  if (!g_logLines) throw std::logic_error(std::string(member) + " needs vantaro exec");
  const double limit = seconds.value_or(20.0);
  if (!(limit > 0)) throw std::invalid_argument(std::string(member) + ": seconds must be positive");
  const bool seen = RunUntil([&] { return LoggedSince(from, text); }, limit);
  if (!seen)
    throw std::runtime_error(std::string(member) + ": no log line with \"" + text + "\" within " + SecondsText(limit) + " s");
}

// Only lines logged after the call count: what an action just started is awaited, not an earlier
// line of the same text.
void WaitFor(const std::string& text, std::optional<double> seconds) {
  WaitForLine("App.WaitFor", g_logLines ? g_logLines->Lines().size() : 0, text, seconds);
}

// Every line since the script began counts: returns at once when one already holds `text`.
void WaitUntilLogged(const std::string& text, std::optional<double> seconds) {
  WaitForLine("App.WaitUntilLogged", 0, text, seconds);
}

void Click(float x, float y) {
  engine::Input::FeedMousePosition(engine::Vector2(x, y));
  Frame();
  engine::Input::FeedMouseButton(0, true);
  Frame();
  engine::Input::FeedMouseButton(0, false);
  Frame();
}

void Drag(float x1, float y1, float x2, float y2, std::optional<int64_t> steps) {
  const int64_t n = steps.value_or(10);
  if (n < 1 || n > 100000) throw std::invalid_argument("App.Drag: steps must be 1 to 100000");
  engine::Input::FeedMousePosition(engine::Vector2(x1, y1));
  Frame();
  engine::Input::FeedMouseButton(0, true);
  Frame();
  for (int64_t i = 1; i <= n; ++i) {
    const float t = float(i) / float(n);
    engine::Input::FeedMousePosition(engine::Vector2(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t));
    Frame();
  }
  engine::Input::FeedMouseButton(0, false);
  Frame();
}

void Type(const std::string& text) {
  engine::EventSystem* events = engine::EventSystem::current();
  engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
  engine::InputField* field = selected ? selected->GetComponent<engine::InputField>() : nullptr;
  if (!field || !field->isFocused()) throw std::runtime_error("App.Type: no input field is selected");
  field->AppendText(text);
}

std::string GoldenDir() {
  const char* dir = std::getenv("VANTARO_GOLDEN_DIR");
  if (!dir || !*dir) throw std::runtime_error("App.MatchGolden: VANTARO_GOLDEN_DIR names no folder of pictures");
  return dir;
}

void MatchGolden(const std::string& name, std::optional<int64_t> tolerance) {
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.')
    throw std::invalid_argument("App.MatchGolden: '" + name + "' is not a plain picture name");
  const int64_t limit = tolerance.value_or(8);
  if (limit < 0 || limit > 255) throw std::invalid_argument("App.MatchGolden: tolerance must be 0 to 255");
  engine::FrameRenderer::Render();
  const std::string expected = GoldenDir() + "/" + name + ".png";
  if (const char* update = std::getenv("VANTARO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    if (auto error = SaveScreenshot(expected)) throw std::runtime_error("App.MatchGolden: " + *error);
    engine::Log::Info("App.MatchGolden: wrote " + expected);
    return;
  }
  const char* out = std::getenv("VANTARO_GOLDEN_OUT");
  const std::string outDir = out && *out ? out : std::filesystem::temp_directory_path().string() + "/vantaro-golden-out";
  if (auto mismatch = MatchScreen(expected, int(limit), outDir, name))
    throw std::runtime_error("App.MatchGolden: " + *mismatch);
}

// ---- App.Call and App.Eval: values between the exec script and the app's environment ----

constexpr int kCopyDepth = 16;

// Copies the value at `index` of `from` onto `to`: nil, booleans, numbers, strings and tables of
// these. A text naming what could not be copied, or empty.
std::string CopyValue(lua_State* from, int index, lua_State* to, int depth = 0) {
  index = lua_absindex(from, index);
  switch (lua_type(from, index)) {
    case LUA_TNIL: lua_pushnil(to); return {};
    case LUA_TBOOLEAN: lua_pushboolean(to, lua_toboolean(from, index)); return {};
    case LUA_TNUMBER:
      if (lua_isinteger(from, index)) lua_pushinteger(to, lua_tointeger(from, index));
      else lua_pushnumber(to, lua_tonumber(from, index));
      return {};
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(from, index, &n);
      lua_pushlstring(to, s, n);
      return {};
    }
    case LUA_TTABLE: {
      if (depth >= kCopyDepth) return "a table nested too deeply";
      lua_newtable(to);
      lua_pushnil(from);
      while (lua_next(from, index) != 0) {
        std::string error = CopyValue(from, -2, to, depth + 1);
        if (error.empty()) error = CopyValue(from, -1, to, depth + 1);
        if (!error.empty()) {
          lua_pop(from, 2);
          return error;
        }
        lua_settable(to, -3);
        lua_pop(from, 1);
      }
      return {};
    }
    default: return std::string("a ") + lua_typename(from, lua_type(from, index));
  }
}

lua_State* AppState(std::string& error) {
  GameLaunch* launch = GameLaunch::Instance();
  script::State* env = launch ? launch->environment() : nullptr;
  if (!env || !env->IsOpen()) {
    error = "the app has no script environment (App.Launch starts it)";
    return nullptr;
  }
  return env->L();
}

int Traceback(lua_State* L) {
  luaL_traceback(L, L, lua_tostring(L, 1), 1);
  return 1;
}

// Runs the function on top of `app` (below it nargs arguments) and copies its results to `L`.
int CallAndReturn(lua_State* app, int base, int nargs, lua_State* L, std::string& error) {
  lua_pushcfunction(app, Traceback);
  lua_insert(app, base + 1);
  if (lua_pcall(app, nargs, LUA_MULTRET, base + 1) != LUA_OK) {
    error = lua_tostring(app, -1) ? lua_tostring(app, -1) : "an error without a message";
    lua_settop(app, base);
    return 0;
  }
  const int results = lua_gettop(app) - (base + 1);
  for (int i = 1; i <= results && error.empty(); ++i) {
    std::string bad = CopyValue(app, base + 1 + i, L);
    if (!bad.empty()) error = "result " + std::to_string(i) + " is " + bad + ", which cannot leave the app";
  }
  lua_settop(app, base);
  return error.empty() ? results : 0;
}

// Pushes the value at the dotted `path` of the app's globals ("Demo.Open"); false (nothing pushed)
// when a part on the way is not a table.
bool Resolve(lua_State* app, const std::string& path) {
  lua_pushglobaltable(app);
  for (size_t at = 0; at <= path.size();) {
    size_t dot = path.find('.', at);
    if (dot == std::string::npos) dot = path.size();
    if (!lua_istable(app, -1)) {
      lua_pop(app, 1);
      return false;
    }
    lua_getfield(app, -1, path.substr(at, dot - at).c_str());
    lua_remove(app, -2);
    at = dot + 1;
  }
  return true;
}

int DoCall(lua_State* L, std::string& error) {
  const char* path = lua_tostring(L, 1);
  if (!path) {
    error = "App.Call wants the name of a function of the app, like 'Demo.Open'";
    return 0;
  }
  lua_State* app = AppState(error);
  if (!app) return 0;
  const int base = lua_gettop(app);
  if (!Resolve(app, path) || !lua_isfunction(app, -1)) {
    lua_settop(app, base);
    error = std::string("App.Call: ") + path + " is not a function of the app";
    return 0;
  }
  const int nargs = lua_gettop(L) - 1;
  for (int i = 2; i <= nargs + 1 && error.empty(); ++i) {
    std::string bad = CopyValue(L, i, app);
    if (!bad.empty()) error = "App.Call: argument " + std::to_string(i - 1) + " is " + bad + ", which cannot enter the app";
  }
  if (!error.empty()) {
    lua_settop(app, base);
    return 0;
  }
  const int results = CallAndReturn(app, base, nargs, L, error);
  if (!error.empty()) error = std::string("App.Call: ") + path + ": " + error;
  return results;
}

// The value at a dotted path of the app's globals; for a function nil and "function".
int DoGet(lua_State* L, std::string& error) {
  const char* path = lua_tostring(L, 1);
  if (!path) {
    error = "App.Get wants the name of a value of the app, like 'Demo.serverBase'";
    return 0;
  }
  lua_State* app = AppState(error);
  if (!app) return 0;
  const int base = lua_gettop(app);
  if (!Resolve(app, path)) {
    error = std::string("App.Get: ") + path + " does not exist in the app";
    return 0;
  }
  if (lua_isfunction(app, -1)) {
    lua_settop(app, base);
    lua_pushnil(L);
    lua_pushliteral(L, "function");
    return 2;
  }
  std::string bad = CopyValue(app, -1, L);
  lua_settop(app, base);
  if (!bad.empty()) error = std::string("App.Get: ") + path + " is " + bad + ", which cannot leave the app";
  return bad.empty() ? 1 : 0;
}

int DoEval(lua_State* L, std::string& error) {
  size_t n = 0;
  const char* code = lua_tolstring(L, 1, &n);
  if (!code) {
    error = "App.Eval wants a chunk of Lua text";
    return 0;
  }
  lua_State* app = AppState(error);
  if (!app) return 0;
  const int base = lua_gettop(app);
  if (luaL_loadbuffer(app, code, n, "=App.Eval") != LUA_OK) {
    error = std::string("App.Eval: ") + lua_tostring(app, -1);
    lua_settop(app, base);
    return 0;
  }
  const int results = CallAndReturn(app, base, 0, L, error);
  if (!error.empty()) error = "App.Eval: " + error;
  return results;
}

// Lua errors jump over C++ frames: the message is pushed and every C++ object is gone before
// lua_error runs.
template <int (*Body)(lua_State*, std::string&)>
int Raw(lua_State* L) {
  int results;
  {
    std::string error;
    results = Body(L, error);
    if (!error.empty()) {
      lua_pushlstring(L, error.data(), error.size());
      results = -1;
    }
  }
  return results < 0 ? lua_error(L) : results;
}

// What a long run must not pile up, as a table for App.Resources: engine objects, textures (a
// subset of them), GL objects, open file descriptors and resident memory.
std::map<std::string, int64_t> HeldResources() {
  std::map<std::string, int64_t> held;
  held["objects"] = static_cast<int64_t>(engine::Object::liveCount());
  held["textures"] = static_cast<int64_t>(engine::Object::FindObjectsOfType<engine::Texture>(true).size());
  held["glObjects"] = engine::gpu::GlObjects::live();
  int64_t fds = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++fds;
  held["fileDescriptors"] = fds - 1;  // less the one that lists them
  held["residentBytes"] = ResidentBytes();
  return held;
}

void RegisterExecHelpers(script::State& state) {
  script::Class<App>(state, "App")
      .StaticMethod("RunFrames", [](int64_t frames, std::optional<double> seconds) {
        ExecClock("App.RunFrames");
        if (seconds && !(*seconds >= 0)) throw std::invalid_argument("App.RunFrames: seconds per frame must not be negative");
        for (int64_t i = 0; i < frames; ++i) Frame(seconds.value_or(1.0 / 60.0));
      })
      .StaticMethod("LogLines", [] {
        std::vector<std::string> lines;
        if (g_logLines)
          for (const engine::LogLine& line : g_logLines->Lines()) lines.push_back(line.text);
        return lines;
      })
      .StaticMethod("Logged", [](const std::string& text) { return g_logLines && LoggedSince(0, text); })
      .StaticMethod("Launch", &Launch)
      .StaticMethod("WaitFor", &WaitFor)
      .StaticMethod("WaitUntilLogged", &WaitUntilLogged)
      .StaticMethod("StopServer", &StopServer)
      .StaticMethod("StartServer", &StartServer)
      .StaticMethod("Click", &Click)
      .StaticMethod("Drag", &Drag)
      .StaticMethod("Type", &Type)
      .StaticMethod("Screenshot", [](const std::string& path) {
        engine::FrameRenderer::Render();
        if (auto error = SaveScreenshot(NormalPath(path))) throw std::runtime_error("App.Screenshot: " + *error);
      })
      .StaticMethod("MatchGolden", &MatchGolden)
      // The device's date-time clock stands at `now` (universal values as they are, others as the
      // zone's clock) until set again; without an argument it follows the system clock again.
      .StaticMethod("SetNow", [](std::optional<engine::DateTime> now) {
        if (!now) return engine::DateTime::SetUtcNowSource({});
        const engine::DateTime utc = now->Kind() == engine::DateTimeKind::Utc ? *now : now->ToUniversalTime();
        engine::DateTime::SetUtcNowSource([utc] { return utc; });
      })
      // The segment colours of the newest live line called `name` (what the renderer draws it
      // with), or nothing: components keep their lines to themselves.
      .StaticMethod("LineColors", [](const std::string& name) -> std::optional<std::vector<engine::Color>> {
        const std::vector<engine::Polyline*> lines = engine::Polyline::All();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
          if ((*it)->name == name) return (*it)->colors();
        return std::nullopt;
      })
      .StaticMethod("RecordAudio", [](const std::string& path) {
        std::string error;
        if (!engine::AudioOutput::StartRecording(NormalPath(path), error))
          throw std::runtime_error("App.RecordAudio: " + error);
      })
      .StaticMethod("StopRecording", [] {
        if (!engine::AudioOutput::isRecording()) throw std::logic_error("App.StopRecording: no recording runs");
        if (auto error = engine::AudioOutput::Close()) throw std::runtime_error("App.StopRecording: " + *error);
      })
      .StaticMethod("ObjectCount", [] { return static_cast<int64_t>(engine::Object::liveCount()); })
      .StaticMethod("Resources", [] { return HeldResources(); })
      .StaticMethod("ResidentBytes", &ResidentBytes);
  lua_State* L = state.L();
  lua_getglobal(L, "App");
  for (auto [name, function] : {std::pair{"Call", &Raw<DoCall>}, {"Eval", &Raw<DoEval>}, {"Get", &Raw<DoGet>}}) {
    lua_pushstring(L, name);
    lua_pushcfunction(L, function);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  // The binding's print logs; a script run from the terminal prints plain lines on stdout, as the
  // stand-alone interpreter does. `Demo` stands for the app's table of that name: its functions are
  // called in the app, its values read from there; a DateTime assigned to it is rebuilt there.
  state.DoString(
      "local stdout, select, tostring = io.stdout, select, tostring\n"
      "function print(...)\n"
      "  for i = 1, select('#', ...) do\n"
      "    if i > 1 then stdout:write('\\t') end\n"
      "    stdout:write(tostring((select(i, ...))))\n"
      "  end\n"
      "  stdout:write('\\n')\n"
      "end\n"
      "local App, DateTime, getmetatable, type, tostring, fmt = App, DateTime, getmetatable, type, tostring, string.format\n"
      "local function literal(v)\n"
      "  if type(v) == 'string' then return fmt('%q', v) end\n"
      "  if math.type(v) == 'integer' then return fmt('%d', v) end\n"
      "  if type(v) == 'number' then return fmt('%.17g', v) end\n"
      "  if type(v) == 'boolean' or v == nil then return tostring(v) end\n"
      "  if type(v) == 'userdata' and getmetatable(v) == getmetatable(DateTime.UnixEpoch) then\n"
      "    return fmt('DateTime(%d, %d, %d, %d, %d, %d)', v.Year, v.Month, v.Day, v.Hour, v.Minute, v.Second)\n"
      "  end\n"
      "  error('Demo: a ' .. type(v) .. ' cannot be handed to the app', 3)\n"
      "end\n"
      "Demo = setmetatable({}, {\n"
      "  __index = function(_, key)\n"
      "    local value, kind = App.Get('Demo.' .. key)\n"
      "    if kind == 'function' then return function(...) return App.Call('Demo.' .. key, ...) end end\n"
      "    return value\n"
      "  end,\n"
      "  __newindex = function(_, key, value) App.Eval(fmt('Demo[%q] = %s', key, literal(value))) end,\n"
      "})\n",
      "=exec");
}

// Threads still running when the script has ended run into the process's own teardown (a leak
// check at exit that stops a thread in the middle of its work can crash): name them. A thread
// that was just joined may linger in /proc for a moment, so this looks again for a while.
void ReportThreadsLeftRunning() {
  std::vector<std::string> names;
  for (int attempt = 0; attempt < 200; ++attempt) {
    names.clear();
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
      if (task.path().filename() == std::to_string(::getpid())) continue;
      std::string name = engine::fs::ReadText(task.path().string() + "/comm").value_or("?");
      while (!name.empty() && name.back() == '\n') name.pop_back();
      names.push_back(name);
    }
    if (ec || names.empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  std::fprintf(stderr, "vantaro exec: warning: %zu threads still running at exit: %s\n", names.size(), list.c_str());
}

}  // namespace

void BindExecHelpers(script::State& state) { RegisterExecHelpers(state); }

int Exec(const ParsedArgs& args) {
  const std::string script = std::filesystem::path(args.operand(0)).lexically_normal().string();
  auto source = engine::fs::ReadText(script);
  if (!source || engine::fs::IsDirectory(script)) {
    std::fprintf(stderr, "vantaro exec: cannot read %s\n", script.c_str());
    return 1;
  }
  UsePackagedFolder(args.Text("--data").value_or(engine::fs::Parent(NormalPath(script))));
  std::optional<TemporaryFolder> temporary;
  if (auto persistent = args.Text("--persistent")) {
    UsePersistentFolder(*persistent);
  } else {
    temporary.emplace("vantaro-exec-");
    UsePersistentFolder(temporary->path());
  }
  const FolderLock lock(engine::Paths::persistent());

  // Line by line, so that printed lines and log lines keep their order when both go to one pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  InstallModules();
  int status = 0;
  {
    engine::LogCapture capture;
    g_logLines = &capture;
    engine::Engine engine(std::make_unique<engine::ManualClock>());
    engine::FrameRenderer::InstallOnDemand();
    script::State state;
    script::Bindings::RegisterAll(state);
    RegisterExecHelpers(state);
    std::unique_ptr<Console> console;
    if (args.Flag("--console")) console = std::make_unique<Console>();
    g_console = console.get();
    g_execState = &state;
    std::string audioError;
    if (auto audio = args.Text("--audio-out"); audio && !engine::AudioOutput::StartRecording(NormalPath(*audio), audioError)) {
      engine::Log::Error("--audio-out: " + audioError);
      status = 1;
    } else if (auto error = state.TryDoString(*source, "@" + script)) {
      engine::Log::Error(*error);
      status = 1;
    }
    // The console outlives the script: its lines run until the input ends.
    while (console && !console->done()) {
      PollConsole();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    g_console = nullptr;
    g_execState = nullptr;
    std::fflush(stdout);
    engine.Quit();
    if (auto error = engine::AudioOutput::Close()) {
      engine::Log::Error(*error);
      status = 1;
    }
    if (g_devServer) g_devServer->Stop();
    g_devServer.reset();
    g_devServerPort = 0;
    g_launched = false;
    g_logLines = nullptr;
    engine::DateTime::SetUtcNowSource({});
  }
  ShutDownDrawing();
  ReportThreadsLeftRunning();
  return status;
}

}  // namespace vantaro::app
