/*
 * Sends each log line to stderr, to the log file and to every live LogCapture. All of them hang
 * off one process-wide LogSinks, whose mutex the public functions take before they touch it.
 * WriteLocked and Rotate run with that mutex already held, and as it is not recursive they report
 * their own trouble through WriteLocked, not Log::Warning. A capture guards its lines with a
 * second mutex, taken after the first during delivery.
 */
#include "engine/log/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/log/FileRotation.h"

namespace engine {

// The sinks outlive every static object (never destroyed), so code may still log while the
// process shuts down.
struct LogSinks {
  std::mutex mutex;
  bool terminal = true;
  // Null when no log file is open; filePath is empty in just that case whenever the mutex is free.
  std::FILE* file = nullptr;
  std::string filePath;
  uint64_t fileBytes = 0;  // size of the open file
  uint64_t fileLimit = Log::kDefaultFileLimit;
  // Not owned: each capture adds itself when constructed and removes itself when destroyed.
  std::vector<LogCapture*> captures;

  void WriteLocked(LogLevel level, std::string_view text);
  void Rotate();
};

namespace {

// Built on first use, so logging also works from the constructors of static objects in other
// files.
LogSinks& sinks() {
  static LogSinks* s = new LogSinks;
  return *s;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "[I] ";
    case LogLevel::Warning: return "[W] ";
    case LogLevel::Error: return "[E] ";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "[?] ";
}

// One line as terminal and file show it: prefix, text, newline, written in one call so that
// lines of different threads never interleave inside a line.
std::string Format(LogLevel level, std::string_view text) {
  std::string line;
  // Five is the four-character prefix plus the newline: "disk" needs 9 bytes.
  line.reserve(text.size() + 5);
  line += Prefix(level);
  line += text;
  line += '\n';
  return line;
}

}  // namespace

void LogSinks::WriteLocked(LogLevel level, std::string_view text) {
  if (terminal || file) {
    std::string line = Format(level, text);
    if (terminal) {
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fflush(stderr);
    }
    // With a limit of 100 and 90 bytes in the file, a 10-byte line still fits, while a 20-byte one
    // rotates first and opens the new file. Rotate can leave file null, hence the second test
    // below.
    if (file && FileRotation::Due(fileBytes, line.size(), fileLimit)) Rotate();
    if (file) {
      std::fwrite(line.data(), 1, line.size(), file);
      std::fflush(file);
      fileBytes += line.size();
    }
  }
  // Captures get the bare text, without prefix or newline, even when terminal and file are both
  // off.
  for (LogCapture* capture : captures) Log::Deliver(*capture, level, text);
}

// Needs an open file. WriteLocked and Rotate call each other, but fileBytes is 0 before any
// warning is written, so the nested call cannot rotate again.
void LogSinks::Rotate() {
  std::fclose(file);
  // When the full file cannot be kept it is started over: the limit holds either way.
  std::string keepError;
  try {
    FileRotation::KeepFull(filePath);
  } catch (const std::system_error& e) {
    // The message doubles as the flag: empty means the rename worked.
    keepError = e.code().message();
  }
  const bool renamed = keepError.empty();
  // After a rename the path is free and "a" creates a new file; otherwise "w" empties the full
  // one.
  file = std::fopen(filePath.c_str(), renamed ? "ae" : "we");
  fileBytes = 0;
  if (!file) {
    // Saved at once, since later library calls may overwrite errno.
    const int err = errno;
    const std::string path = filePath;
    filePath.clear();
    WriteLocked(LogLevel::Warning, "cannot open log file " + path + ": " + std::strerror(err));
    return;
  }
  if (!renamed)
    WriteLocked(LogLevel::Warning, "cannot keep the full log file as " + FileRotation::KeptPath(filePath) + ": " +
                                       keepError + "; it was started over");
}

// Bridges two private members: Add admits only Log, and Deliver admits LogSinks.
void Log::Deliver(LogCapture& capture, LogLevel level, std::string_view text) {
  capture.Add(level, text);
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  LogSinks& s = sinks();
  std::lock_guard lock(s.mutex);
  s.WriteLocked(level, text);
}

// The old file is closed first, so if the new one cannot be opened no log file remains, and the
// warning reaches just the terminal and the captures.
void Log::SetFile(const std::string& path) {
  LogSinks& s = sinks();
  std::lock_guard lock(s.mutex);
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
    s.filePath.clear();
    s.fileBytes = 0;
  }
  if (path.empty()) return;
  // "e": the descriptor is not inherited by child processes.
  s.file = std::fopen(path.c_str(), "ae");
  if (!s.file) {
    int err = errno;
    s.WriteLocked(LogLevel::Warning, "cannot open log file " + path + ": " + std::strerror(err));
    return;
  }
  s.filePath = path;
  // Where an append stream starts is up to the library, so seek before asking for the size.
  // Existing content counts towards the limit.
  std::fseek(s.file, 0, SEEK_END);
  const long size = std::ftell(s.file);
  s.fileBytes = size > 0 ? static_cast<uint64_t>(size) : 0;
}

void Log::SetFileLimit(uint64_t bytes) {
  LogSinks& s = sinks();
  std::lock_guard lock(s.mutex);
  // Takes effect at the next line written.
  s.fileLimit = bytes;
}

uint64_t Log::FileLimit() {
  LogSinks& s = sinks();
  std::lock_guard lock(s.mutex);
  return s.fileLimit;
}

std::string Log::File() {
  LogSinks& s = sinks();
  std::lock_guard lock(s.mutex);
  return s.filePath;
}

void Log::SetTerminal(bool on) {
  LogSinks& s = sinks();
  std::lock_guard lock(s.mutex);
  s.terminal = on;
}

LogCapture::LogCapture() {
  LogSinks& s = sinks();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  LogSinks& s = sinks();
  std::lock_guard lock(s.mutex);
  // Waits for a write in progress; afterwards no writer can reach this capture.
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::Add(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  // Copied, because the view need not outlive the call.
  lines_.push_back(LogLine{level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// An empty fragment matches every line of that level.
bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(fragment) != std::string::npos;
  });
}

bool LogCapture::Contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

bool LogCapture::Has(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                           [&](const LogLine& l) { return l.level == level; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
