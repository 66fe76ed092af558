// Deployment settings read from "BuildSettings.json" in the packaged folder.
#include <gtest/gtest.h>

#include "core/BuildSettings.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/platformsvc/Desktop.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

// BuildSettings is used through static functions, so what one test loads would reach the next. The
// reset on both sides keeps the tests independent of their order.
class BuildSettingsTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  BuildSettingsTest() { BuildSettings::Reset(); }
  ~BuildSettingsTest() override { BuildSettings::Reset(); }
  // The reset comes after the write, so that the next query reads the new text and not settings
  // kept from before.
  void WriteFile(const std::string& text) {
    engine::fs::WriteText(packaged() + "/" + BuildSettings::kFileName, text);
    BuildSettings::Reset();
  }
};

TEST_F(BuildSettingsTest, HostsComeFromTheFileAndOverridesWin) {
  // The host named Nowhere and the key "other" are there to be passed over: the log must still be
  // empty at the end.
  WriteFile(R"({"serverHosts": {"Orvia2": "api.example.org", "Test": "", "Nowhere": "x"}, "other": 1})");
  EXPECT_EQ(BuildSettings::ServerHost(Server::Orvia2), "api.example.org");
  EXPECT_EQ(BuildSettings::ServerHost(Server::Test), std::nullopt);  // an empty host is none
  BuildSettings::SetServerHost(Server::Orvia2, "127.0.0.1");
  EXPECT_EQ(BuildSettings::ServerHost(Server::Orvia2), "127.0.0.1");
  // An empty override takes the override away, and the host from the file shows again.
  BuildSettings::SetServerHost(Server::Orvia2, "");
  EXPECT_EQ(BuildSettings::ServerHost(Server::Orvia2), "api.example.org");
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(BuildSettingsTest, ABrokenFileIsReportedAndGivesNoHosts) {
  struct Case {
    std::string text;
    const char* reason;
  };
  // The first two cases also check that the message names the path to the bad value. The last one
  // nests 100000 arrays, which must end in an error message and not in a stack overflow.
  const Case cases[] = {
      {R"({"serverHosts": {"Orvia2": 7}})", "serverHosts.Orvia2: expected a string, got the number 7"},
      {R"({"serverHosts": ["api.example.org"]})", "serverHosts: expected an object, got array"},
      {"[]", "expected a JSON object, got array"},
      {"{", "not valid JSON"},
      {R"({"serverHosts":)" + std::string(100000, '[') + std::string(100000, ']') + "}", "nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Each case starts with an empty log, or the file name logged by an earlier case would satisfy
    // the check.
    log().Clear();
    WriteFile(c.text);
    EXPECT_EQ(BuildSettings::ServerHost(Server::Orvia2), std::nullopt);
    EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "BuildSettings: " + packaged() + "/BuildSettings.json: "));
    EXPECT_TRUE(log().Contains(engine::LogLevel::Error, c.reason));
  }
}

// "logRotateBytes" sets the size limit of the log file and of the record files; a file without it
// leaves the limits as they are, and a value that is no size is an error of the file.
TEST_F(BuildSettingsTest, LogRotateBytesSetsTheFileLimits) {
  WriteFile(R"({"logRotateBytes": 4096})");
  EXPECT_EQ(BuildSettings::LogRotateBytes(), 4096u);
  BuildSettings::ApplyFileLimits();
  EXPECT_EQ(engine::Log::FileLimit(), 4096u);
  EXPECT_EQ(engine::platformsvc::RecordFileLimit(), 4096u);

  // The limits still hold 4096 from the step above, so applying a file without the key must leave
  // them there and not return them to the default.
  WriteFile(R"({"serverHosts": {}})");
  EXPECT_EQ(BuildSettings::LogRotateBytes(), std::nullopt);
  BuildSettings::ApplyFileLimits();
  EXPECT_EQ(engine::Log::FileLimit(), 4096u);

  WriteFile(R"({"logRotateBytes": -1})");
  EXPECT_EQ(BuildSettings::LogRotateBytes(), std::nullopt);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "logRotateBytes"));
  // Both limits are static and outlast the test, so the defaults are put back for the tests that
  // run after it.
  engine::Log::SetFileLimit(engine::Log::kDefaultFileLimit);
  engine::platformsvc::SetRecordFileLimit(engine::Log::kDefaultFileLimit);
}

}  // namespace
}  // namespace vantaro
