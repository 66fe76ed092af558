// InitCrashReport end to end in a child process: a forced fatal signal leaves a crash record that
// carries the configured application id and the analytics device id.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/platform/PlatformTesting.h"

namespace vantaro::testing {
namespace {

class CrashReport : public BridgeFixture {};

TEST_F(CrashReport, AFatalSignalAfterInitCrashReportLeavesARecord) {
  const std::string device = sdk->GetAnalyticsDeviceId();
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    sdk->InitCrashReport();
    std::raise(SIGBUS);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGBUS);

  const std::string folder = engine::fs::Join(persistent(), "crashes");
  const auto names = engine::fs::List(folder);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].rfind("crash-", 0) == 0) << names[0];
  const std::string record = engine::fs::ReadText(engine::fs::Join(folder, names[0])).value_or("");
  EXPECT_NE(record.find(std::string("app id: ") + kCrashAppId + "\n"), std::string::npos) << record;
  EXPECT_NE(record.find("user id: " + device + "\n"), std::string::npos) << record;
  EXPECT_NE(record.find("signal: " + std::to_string(SIGBUS) + " (SIGBUS)\n"), std::string::npos) << record;
  EXPECT_NE(record.find("stack:\n"), std::string::npos) << record;
}

}  // namespace
}  // namespace vantaro::testing
