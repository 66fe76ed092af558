// The desktop crash reporter, in child processes: a fatal signal or an uncaught exception writes
// a crash record with a stack trace before the process ends with the signal.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "tests/engine/platformsvc/PlatformTesting.h"

namespace engine::platformsvc {
namespace {

class CrashReporterTest : public testsupport::PlatformFixture {};

// Runs `crash` in a child process with capture switched on; returns the child's wait status.
template <class F>
int RunCrashingChild(F crash) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    DesktopCrashReporter reporter;
    reporter.SetDebug(false);
    reporter.Init("0a1b2c3d4e");
    reporter.EnableUnhandledErrorCapture();
    reporter.SetUserId("device-42");
    crash();
    _exit(0);  // not reached when the crash works
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string OnlyRecord(const std::string& persistent) {
  const std::string folder = engine::fs::Join(persistent, DesktopCrashReporter::kCrashFolder);
  const auto names = engine::fs::List(folder);
  if (names.size() != 1) return "<" + std::to_string(names.size()) + " records>";
  return engine::fs::ReadText(engine::fs::Join(folder, names[0])).value_or("<unreadable>");
}

TEST_F(CrashReporterTest, AFatalSignalWritesACrashRecordAndTheProcessStillDiesOfIt) {
  const int status = RunCrashingChild([] { std::raise(SIGSEGV); });
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  const std::string record = OnlyRecord(persistent());
  EXPECT_NE(record.find("app id: 0a1b2c3d4e\n"), std::string::npos) << record;
  EXPECT_NE(record.find("user id: device-42\n"), std::string::npos) << record;
  EXPECT_NE(record.find("signal: 11 (SIGSEGV)\n"), std::string::npos) << record;
  const size_t stack = record.find("stack:\n");
  ASSERT_NE(stack, std::string::npos) << record;
  // At least a few frames between "stack:" and the end marker.
  const size_t end = record.find("end of report\n");
  ASSERT_NE(end, std::string::npos) << record;
  EXPECT_GE(std::count(record.begin() + static_cast<long>(stack), record.begin() + static_cast<long>(end), '\n'), 3)
      << record;
}

TEST_F(CrashReporterTest, AnUncaughtExceptionIsRecordedWithItsText) {
  const int status = RunCrashingChild([] {
    struct Thrower {
      static void Go() { throw std::runtime_error("orbit table corrupt"); }
    };
    std::thread([] { Thrower::Go(); }).join();
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  const std::string record = OnlyRecord(persistent());
  EXPECT_NE(record.find("signal: 6 (SIGABRT)\n"), std::string::npos) << record;
  EXPECT_NE(record.find("reason: orbit table corrupt\n"), std::string::npos) << record;
}

TEST_F(CrashReporterTest, TheParentProcessIsNotCapturing) {
  // The children above installed their handlers for themselves only.
  EXPECT_FALSE(DesktopCrashReporter::capturing());
}

}  // namespace
}  // namespace engine::platformsvc
