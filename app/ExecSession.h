#pragma once
// What one `vantaro exec` run keeps while its script runs, for the App table's members: the log
// lines written since the start, the console, the development server App.Launch started. One
// session exists while Exec runs; App members called without one (an `api` state) say so.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class LogCapture;
class ManualClock;
}  // namespace engine

namespace script {
class State;
}

namespace vantaro::app {

class Console;
class DevServer;

class ExecSession {
 public:
  ExecSession(engine::LogCapture& log, script::State& state, Console* console);
  ~ExecSession();  // stops the development server
  ExecSession(const ExecSession&) = delete;
  ExecSession& operator=(const ExecSession&) = delete;

  static ExecSession* Current();

  // The engine's manual clock; `member` names the caller when the engine has none.
  static engine::ManualClock& Clock(const char* member);
  // Advances the clock, runs one frame and then the console's lines.
  static void Frame(double seconds = 1.0 / 60.0);
  // Frames until `done`, each advancing the clock by the real time it took but at least 1/60 s (so
  // timed steps pass quickly and network replies arrive on time); false when `limit` real seconds
  // passed first.
  static bool RunUntil(const std::function<bool()>& done, double limit);

  engine::LogCapture& log() { return log_; }
  // Whether a log line from the `from`th on contains `text`.
  bool LoggedSince(size_t from, const std::string& text) const;

  // The console's lines typed so far, in the app's environment once App.Launch has made it, before
  // that in the script's own.
  void PollConsole();
  void DetachConsole() { console_ = nullptr; }

  // App.Launch: the app of the packaged folder; with `until`, stops as soon as a log line contains it.
  void Launch(const std::optional<std::string>& until);
  void StopServer();
  void StartServer();
  // Frames until a log line from the `from`th on contains `text`; `member` names the caller.
  void WaitForLine(const char* member, size_t from, const std::string& text, std::optional<double> seconds);

 private:
  engine::LogCapture& log_;
  script::State& state_;
  Console* console_;
  std::unique_ptr<DevServer> devServer_;
  int devServerPort_ = 0;
  bool launched_ = false;
};

}  // namespace vantaro::app
