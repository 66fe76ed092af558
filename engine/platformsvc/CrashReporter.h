#pragma once
// The crash-reporting SDK: a debug switch, initialisation with the application id issued by the
// crash-reporting service, capture of unhandled errors, and the user id crash records carry.
//
// DesktopCrashReporter captures fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and
// uncaught C++ exceptions: the handler writes a crash record with a stack trace to
// "crashes/crash-<unix seconds>-<pid>.txt" in the persistent folder (as it was at Init), then lets
// the process end with the same signal. In debug mode the record also goes to stderr. The handler
// only makes async-signal-safe calls; everything it needs is prepared beforehand. A crash from a
// stack overflow is caught on the thread that switched capture on (it owns the spare stack).
#include <string>
#include <string_view>

#include "engine/io/PersistentLayout.h"

namespace engine::platformsvc {

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  virtual void SetDebug(bool debug) = 0;
  virtual void Init(std::string_view appId) = 0;
  virtual void EnableUnhandledErrorCapture() = 0;
  virtual void SetUserId(std::string_view userId) = 0;
};

class DesktopCrashReporter : public CrashReporter {
 public:
  static constexpr std::string_view kCrashFolder = PersistentName(Persistent::CrashReports);

  void SetDebug(bool debug) override;
  void Init(std::string_view appId) override;
  void EnableUnhandledErrorCapture() override;
  void SetUserId(std::string_view userId) override;

  // Whether the handlers are installed (they stay for the rest of the process).
  static bool capturing();
  // The folder records go to ("" before Init).
  static std::string folder();
};

}  // namespace engine::platformsvc
