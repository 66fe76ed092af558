#pragma once
// Information, warning and error lines to the terminal and the log file, plus capture sinks that
// tests read. Log texts are behaviour: code logs exactly the texts it is meant to give.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogCapture;

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // The log file (appended to); an empty path closes it. The program points it into the
  // persistent folder.
  static void SetFile(const std::string& path);
  // The path of the open log file; empty when there is none.
  static std::string File();
  // Keeps the log file under `bytes`: a line that would take it past them starts the file anew,
  // the full one kept as "<path>.1" (replacing the one kept before), so the two never hold more
  // than twice the limit. 0 lets the file grow without bound. Set from the build setting
  // "logRotateBytes".
  static void SetFileLimit(uint64_t bytes);
  static uint64_t FileLimit();
  static constexpr uint64_t kDefaultFileLimit = uint64_t{1} << 20;
  // Whether lines go to the terminal (stderr). On by default; tests may switch it off.
  static void SetTerminal(bool on);

 private:
  static void Deliver(LogCapture& capture, LogLevel level, std::string_view text);
  friend struct LogSinks;
};

// Collects every line written while it lives (thread-safe; several may exist at once).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // Whether some line of that level contains `fragment`.
  bool Contains(LogLevel level, std::string_view fragment) const;
  // Whether some line of any level contains `fragment`.
  bool Contains(std::string_view fragment) const;
  // Whether some line of that level is exactly `text`.
  bool Has(LogLevel level, std::string_view text) const;
  size_t Count(LogLevel level) const;
  void Clear();

 private:
  friend class Log;
  void Add(LogLevel level, std::string_view text);
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace engine
