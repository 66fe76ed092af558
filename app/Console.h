#pragma once
// The script console of `vantaro run --console` and `vantaro exec --console`: Lua lines typed on
// the terminal (stdin) run in a script environment between frames. A reader thread only reads and
// queues lines; they run on the main thread when Poll is called. An expression prints its values
// ("> 1 + 2" prints 3, as `return 1 + 2` would), a statement runs, an unfinished chunk (an open
// `function`, a long string) waits for the lines that finish it. Errors print with their traceback
// on stderr and the app goes on. End of input (Ctrl-D) ends the console only.
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

struct lua_State;

namespace script {
class State;
}

namespace vantaro::app {

// The app's open script environment, or null; never makes a launch component.
script::State* AppScriptEnvironment();

class Console {
 public:
  // Starts reading file descriptor `fd` (stdin by default).
  explicit Console(int fd = 0);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Runs the complete lines read so far in `env`; with no open environment they wait. A line may
  // end the environment (a restart): the lines after it wait for the next one. Lines are not run
  // from inside a line (a console line that runs frames).
  void Poll(script::State* env);
  // Whether the input has ended and every line read has run.
  bool done();
  // Lines that are still waiting (for an environment).
  size_t waiting();

  // Runs one line of input in `L`, `pending` holding the unfinished chunk so far; the values or
  // the error as the console prints them (values on `out`, errors on `err`).
  static void RunLine(lua_State* L, std::string& pending, const std::string& line, std::string& out, std::string& err);

 private:
  void Read();
  void Prompt();

  int fd_;
  std::mutex mutex_;
  std::deque<std::string> lines_;
  bool ended_ = false;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::string pending_;
  bool running_ = false;
  bool interactive_ = false;
};

}  // namespace vantaro::app
