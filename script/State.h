#pragma once
// script::State: one Lua 5.4 script environment (a lua_State with the standard libraries).
//
// Logic code may hold a State and run script text through it; everything that touches the Lua C
// API (conversions, the registrar) lives in script/Lua.h, which only the binding includes.
//
// Lifetime: Close() (or the destructor) ends the environment. Every callback made from it becomes
// inert at once: calling it later does nothing and never touches the closed runtime. Closing from
// inside a script call (a bound method that drops its own environment, as a restart does) is
// allowed: the runtime is marked closed at once and freed when the outermost call into it returns.
//
// Threads: a State is used on the main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct lua_State;

namespace script {

namespace detail {
struct StateCore;
}

// A script error: the Lua message (with its "chunk:line:" position) and the traceback of where it
// was raised ("stack traceback:\n\t..."; empty for errors found while loading a chunk).
// what() is the message followed by a newline and the traceback.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(std::string message, std::string traceback = {});
  // Splits a full error text ("message\nstack traceback:...") into its parts.
  static ScriptError FromText(const std::string& text);

  const std::string& message() const { return message_; }
  const std::string& traceback() const { return traceback_; }

 private:
  std::string message_;
  std::string traceback_;
};

// A module source for `require`: the source text of module `name`, or none when this searcher
// does not have it. Throwing fails the require with the exception's message.
using Searcher = std::function<std::optional<std::string>(const std::string& name)>;

class State {
 public:
  // A new environment with the standard libraries, `print` writing to the engine log, and the
  // `IsNull(value)` global. Bound classes are added by script::Bindings::RegisterAll.
  State();
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Ends the environment (see the lifetime note above). A second call does nothing.
  void Close();
  bool IsOpen() const;

  // The Lua state (the main thread); null once closed.
  lua_State* L() const;

  // Runs `text` as a chunk named `chunkName` (so errors read `[string "chunk"]:3: ...`). Throws
  // ScriptError with the message and traceback on any error, also when the State is closed.
  void DoString(std::string_view text, std::string_view chunkName = "chunk");
  // The same without throwing: the full error text (message and traceback), or none on success.
  std::optional<std::string> TryDoString(std::string_view text, std::string_view chunkName = "chunk");

  // Calls the global function `name` without arguments; a dotted name ("GameStart.OnLogin") walks
  // tables from the globals. Throws ScriptError (also when there is no such function).
  void CallGlobal(std::string_view name);

  // The environment's memory in use, in bytes; 0 once closed.
  size_t MemoryBytes() const;

  // Adds a module searcher in front of the standard ones in package.searchers (searchers added
  // later come after earlier added ones, all before the standard ones). A found module is loaded
  // as text under the chunk name "@<name>"; a searcher that has nothing makes `require` go on to
  // the next searcher and finally fail with the standard "module 'x' not found:" error.
  void AddSearcher(Searcher searcher);
  // Removes the standard searchers that read package.path / package.cpath from the file system,
  // so modules come only from package.preload and the added searchers.
  void DisableFileSearchers();

  // Seconds spent running scripts (in any environment) since the program started: the time of the
  // outermost calls from C++ into them, so a call from one environment into another counts once.
  static double ScriptSeconds();

  // The shared core behind the State (the "alive" token callbacks hold). Internal to the binding.
  const std::shared_ptr<detail::StateCore>& core() const { return core_; }

 private:
  std::shared_ptr<detail::StateCore> core_;
};

}  // namespace script
