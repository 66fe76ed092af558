/*
 * Turns a fatal signal or an uncaught exception into a text report on disk, then lets the process
 * end from the same signal. Init and SetUserId copy what a report needs into one static block of
 * fixed-size buffers. EnableUnhandledErrorCapture installs the signal handlers and the terminate
 * handler; the latter stores its reason in that block and aborts, so both routes meet in
 * OnFatalSignal. Init has to come before a crash for the file to land in the crash folder, because
 * the folder text is empty until then. These three calls share a mutex that the handler does not
 * take.
 */
#include "engine/platformsvc/CrashReporter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/platformsvc/StackFrames.h"

namespace engine::platformsvc {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kTextSize = 512;
constexpr size_t kAltStackSize = 64 * 1024;

// What the handler reads. Written only on the main thread before and between crashes; the
// handler never allocates or locks.
struct CrashState {
  char folder[4096] = {};
  char appId[kTextSize] = {};
  char userId[kTextSize] = {};
  std::atomic<bool> debug{false};
  std::atomic<bool> installed{false};
  // Set by the first crash and not cleared again, so at most one report is written per process.
  std::atomic<bool> handling{false};
  // Stays null for a plain signal, and the record then has no reason line.
  const char* terminateText = nullptr;
};

CrashState& state() {
  static CrashState s;
  return s;
}

std::mutex& configMutex() {
  static std::mutex m;
  return m;
}

// Cuts the text to 511 bytes so that the terminator fits: a 600-byte user id keeps its first 511
// bytes.
void CopyText(char (&to)[kTextSize], std::string_view from) {
  const size_t n = std::min(from.size(), kTextSize - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// ---- async-signal-safe writing ----

void Put(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    // write may accept only part of the text, so the loop continues from where it stopped. An
    // error or a zero result gives up on the rest of this text.
    const ssize_t n = write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// Decimal text of `value` into `buffer` (at least 21 bytes).
const char* Decimal(long long value, char* buffer) {
  char digits[24];
  int n = 0;
  // Negating in unsigned arithmetic also works for the smallest long long, whose positive
  // counterpart does not fit the signed type.
  unsigned long long v = value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // Runs at least once, so 0 gives "0". Digits come out lowest first: 120 is stored as 0, 2, 1 and
  // copied backwards below.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  int i = 0;
  if (value < 0) buffer[i++] = '-';
  while (n > 0) buffer[i++] = digits[--n];
  buffer[i] = '\0';
  return buffer;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
  }
  return "signal";
}

void WriteRecord(int fd, int signal, const char* reason, long long seconds, void* const* frames, int count) {
  CrashState& s = state();
  char number[24];
  Put(fd, "crash report\n");
  Put(fd, "app id: ");
  Put(fd, s.appId);
  Put(fd, "\nuser id: ");
  Put(fd, s.userId);
  Put(fd, "\nsignal: ");
  Put(fd, Decimal(signal, number));
  Put(fd, " (");
  Put(fd, SignalName(signal));
  Put(fd, ")\n");
  if (reason != nullptr) {
    Put(fd, "reason: ");
    Put(fd, reason);
    Put(fd, "\n");
  }
  Put(fd, "time: ");
  Put(fd, Decimal(seconds, number));
  Put(fd, "\npid: ");
  Put(fd, Decimal(getpid(), number));
  Put(fd, "\nstack:\n");
  WriteStackFrames(frames, count, fd);
  Put(fd, "end of report\n");
}

void Report(int signal) {
  CrashState& s = state();
  void* frames[64];
  const int count = CaptureStackFrames(frames, 64);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long seconds = static_cast<long long>(now.tv_sec);

  // The 64 extra bytes cover the file name: 7 for "/crash-", at most 20 for the seconds, 1 for the
  // dash, at most 11 for a 32-bit pid, 4 for ".txt" and 1 for the terminator, 44 in all.
  char path[sizeof s.folder + 64];
  char number[24];
  path[0] = '\0';
  std::strcat(path, s.folder);
  std::strcat(path, "/crash-");
  std::strcat(path, Decimal(seconds, number));
  std::strcat(path, "-");
  std::strcat(path, Decimal(getpid(), number));
  std::strcat(path, ".txt");
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    WriteRecord(fd, signal, s.terminateText, seconds, frames, count);
    fsync(fd);
    close(fd);
  }
  if (s.debug) WriteRecord(STDERR_FILENO, signal, s.terminateText, seconds, frames, count);
}

void OnFatalSignal(int signal, siginfo_t*, void*) {
  CrashState& s = state();
  // A crash inside the handler (or a second thread crashing) goes straight to the default end.
  if (!s.handling.exchange(true)) Report(signal);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  // The default action must be back before raise. The signal is blocked while its handler runs, so
  // the raised one stays pending and takes effect when the handler returns.
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

void OnTerminate() {
  CrashState& s = state();
  static char reason[kTextSize];
  const char* text = "uncaught exception";
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      // The static buffer starts as zeros and the copy leaves its last byte alone, so a longer
      // message is cut to 511 bytes and still ends properly.
      std::strncpy(reason, error.what(), sizeof reason - 1);
      text = reason;
    } catch (...) {
    }
  } else {
    text = "std::terminate called";
  }
  s.terminateText = text;
  // abort() raises SIGABRT, whose handler writes the record with the reason.
  std::abort();
}

}  // namespace

void DesktopCrashReporter::SetDebug(bool debug) { state().debug = debug; }

void DesktopCrashReporter::Init(std::string_view appId) {
  std::lock_guard lock(configMutex());
  CrashState& s = state();
  const std::string folder = PersistentPath(Persistent::CrashReports);
  try {
    fs::CreateDirectories(folder);
  } catch (const std::exception& error) {
    Log::Error(std::string("crash reports: ") + error.what());
  }
  // A path of up to 4095 bytes fits with its terminator. A longer one leaves the previous folder
  // in place.
  if (folder.size() >= sizeof s.folder) {
    Log::Error("crash reports: the persistent folder's path is too long for crash records");
  } else {
    std::memcpy(s.folder, folder.c_str(), folder.size() + 1);
  }
  CopyText(s.appId, appId);
  Log::Info("CrashReport: init " + std::string(appId.empty() ? "(no application id)" : "with its application id"));
}

void DesktopCrashReporter::EnableUnhandledErrorCapture() {
  std::lock_guard lock(configMutex());
  CrashState& s = state();
  if (s.installed) return;
  // The unwinder loads on first use, which allocates: do it here, not in a handler.
  void* warm[4];
  CaptureStackFrames(warm, 4);

  // A handler that runs after a stack overflow needs a stack of its own.
  static char* altStack = new char[kAltStackSize];
  stack_t stack{};
  stack.ss_sp = altStack;
  stack.ss_size = kAltStackSize;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = &OnFatalSignal;
  // SA_ONSTACK is what moves the handler to the spare stack; registering that stack is not enough
  // by itself.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
  std::set_terminate(&OnTerminate);
  // Set last, so capturing(), which reads it without the lock, turns true only once the handlers
  // are in place.
  s.installed = true;
}

void DesktopCrashReporter::SetUserId(std::string_view userId) {
  std::lock_guard lock(configMutex());
  CopyText(state().userId, userId);
}

bool DesktopCrashReporter::capturing() { return state().installed; }

std::string DesktopCrashReporter::folder() {
  std::lock_guard lock(configMutex());
  return state().folder;
}

}  // namespace engine::platformsvc
