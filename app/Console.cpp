/*
 * Queues input lines on a reader thread and runs them as Lua on the thread that calls Poll. Read
 * splits the bytes into `lines_`, Poll takes one line at a time, and RunLine loads and calls it,
 * collecting values and errors as text for Poll to print. `mutex_` guards `lines_` and `ended_`,
 * which both threads use; `pending_` and `running_` stay with the polling side and need no lock.
 */
#include "app/Console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/GameLaunch.h"
#include "script/Core.h"
#include "script/LuaApi.h"
#include "script/State.h"

namespace vantaro::app {
namespace {

// A chunk that failed to load only because it ends too early ("... near <eof>").
bool Unfinished(lua_State* L) {
  size_t n = 0;
  const char* message = lua_tolstring(L, -1, &n);
  constexpr std::string_view kEof = "<eof>";
  // The length test comes first, so a message shorter than the marker is not read before its
  // start.
  return message != nullptr && n >= kEof.size() && std::string_view(message + n - kEof.size()) == kEof;
}

}  // namespace

script::State* AppScriptEnvironment() {
  for (GameLaunch* launch : engine::Object::FindObjectsOfType<GameLaunch>(true))
    if (script::State* env = launch->environment(); env != nullptr && env->IsOpen()) return env;
  return nullptr;
}

// The thread starts last, in the body, when every member it could touch is initialised.
Console::Console(int fd) : fd_(fd), interactive_(isatty(fd) != 0) {
  Prompt();
  reader_ = std::thread([this] { Read(); });
}

Console::~Console() {
  // Set before the join, which otherwise would wait until the input ends.
  stop_ = true;
  reader_.join();
}

void Console::Prompt() {
  if (!interactive_) return;
  std::fputs(pending_.empty() ? "> " : ">> ", stdout);
  std::fflush(stdout);
}

// Waits in short slices so that the destructor's stop is seen even when nobody types.
void Console::Read() {
  std::string partial;
  char buffer[4096];
  while (!stop_) {
    pollfd entry{fd_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, 100);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    ssize_t n = ready > 0 ? ::read(fd_, buffer, sizeof buffer) : -1;
    if (n < 0 && errno == EINTR) continue;
    // Locked only after the waiting calls, so Poll is not held up while nobody types.
    std::lock_guard lock(mutex_);
    if (n <= 0) {
      // A last line without a newline still counts.
      if (!partial.empty()) lines_.push_back(partial);
      ended_ = true;
      return;
    }
    partial.append(buffer, static_cast<size_t>(n));
    // "a\nb\nc" queues `a` and `b`; `c` stays in `partial` for the next read.
    for (size_t at; (at = partial.find('\n')) != std::string::npos;) {
      std::string line = partial.substr(0, at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(std::move(line));
      partial.erase(0, at + 1);
    }
  }
}

void Console::RunLine(lua_State* L, std::string& pending, const std::string& line, std::string& out, std::string& err) {
  const int base = lua_gettop(L);
  const std::string chunk = pending.empty() ? line : pending + "\n" + line;
  // An expression first, so that "1 + 2" prints its value; then the text as statements.
  const std::string expression = "return " + chunk + ";";
  int status = luaL_loadbuffer(L, expression.data(), expression.size(), "=console");
  if (status != LUA_OK) {
    // Drops the first attempt's message: `x = 1` fails as "return x = 1;" but loads as a
    // statement.
    lua_settop(L, base);
    status = luaL_loadbuffer(L, chunk.data(), chunk.size(), "=console");
    if (status != LUA_OK) {
      if (status == LUA_ERRSYNTAX && Unfinished(L)) {
        pending = chunk;
      } else {
        pending.clear();
        err += std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load the line") + "\n";
      }
      lua_settop(L, base);
      return;
    }
  }
  // Cleared before the call, so a chunk that raises an error is not put in front of the next line.
  pending.clear();
  lua_pushcfunction(L, &script::detail::MessageHandler);
  // The handler goes below the chunk, at base + 1, so results start at base + 2; `1, 2` leaves
  // three values above `base`, two of them results.
  lua_insert(L, base + 1);
  if (lua_pcall(L, 0, LUA_MULTRET, base + 1) != LUA_OK) {
    err += std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "an error without a message") + "\n";
    lua_settop(L, base);
    return;
  }
  const int results = lua_gettop(L) - (base + 1);
  for (int i = 1; i <= results; ++i) {
    size_t n = 0;
    const char* text = luaL_tolstring(L, base + 1 + i, &n);
    if (i > 1) out += '\t';
    out.append(text, n);
    // Removes the text luaL_tolstring pushed, leaving the results' positions unchanged.
    lua_pop(L, 1);
  }
  if (results > 0) out += '\n';
  lua_settop(L, base);
}

void Console::Poll(script::State* env) {
  if (env == nullptr || !env->IsOpen() || running_) return;
  // The core, not the State: a line that restarts the app destroys the State it runs in.
  const std::shared_ptr<script::detail::StateCore> core = env->core();
  running_ = true;
  while (!core->closed) {
    std::string line;
    {
      // Held only to take the line, so the reader can queue more while Lua runs.
      std::lock_guard lock(mutex_);
      if (lines_.empty()) break;
      line = std::move(lines_.front());
      lines_.pop_front();
    }
    std::string out, err;
    {
      script::detail::EntryScope scope(*core);
      RunLine(core->L, pending_, line, out, err);
    }
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    std::fputs(err.c_str(), stderr);
    std::fflush(stderr);
    Prompt();
  }
  running_ = false;
}

bool Console::done() {
  std::lock_guard lock(mutex_);
  // Input can end while lines still wait for an environment, so both conditions are needed.
  return ended_ && lines_.empty();
}

size_t Console::waiting() {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

}  // namespace vantaro::app
