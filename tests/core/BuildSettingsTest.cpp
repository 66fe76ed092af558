// Deployment settings read from "BuildSettings.json" in the packaged folder.
#include <gtest/gtest.h>

#include "core/BuildSettings.h"
#include "engine/io/Files.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

class BuildSettingsTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The settings are static and outlive a test, so they are reset on both sides. The harness base
  // is built first and destroyed last, so its folders exist during both resets.
  BuildSettingsTest() { BuildSettings::Reset(); }
  ~BuildSettingsTest() override { BuildSettings::Reset(); }
  // The reset after writing makes the next ServerHost call use the new text, which lets one test
  // write several files in turn.
  void WriteFile(const std::string& text) {
    engine::fs::WriteText(packaged() + "/" + BuildSettings::kFileName, text);
    BuildSettings::Reset();
  }
};

TEST_F(BuildSettingsTest, HostsComeFromTheFileAndOverridesWin) {
  WriteFile(R"({"serverHosts": {"Orvia2": "api.example.org", "Test": "", "Nowhere": "x"}, "other": 1})");
  EXPECT_EQ(BuildSettings::ServerHost(Server::Orvia2), "api.example.org");
  EXPECT_EQ(BuildSettings::ServerHost(Server::Test), std::nullopt);  // an empty host is none
  BuildSettings::SetServerHost(Server::Orvia2, "127.0.0.1");
  EXPECT_EQ(BuildSettings::ServerHost(Server::Orvia2), "127.0.0.1");
  // An empty override removes the earlier one, so the file's host shows through again.
  BuildSettings::SetServerHost(Server::Orvia2, "");
  EXPECT_EQ(BuildSettings::ServerHost(Server::Orvia2), "api.example.org");
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(BuildSettingsTest, ABrokenFileIsReportedAndGivesNoHosts) {
  struct Case {
    std::string text;
    const char* reason;
  };
  // Each text fails at a different stage: a value's type, a section's type, the root's type, the
  // syntax, and the depth. The last nests 100000 arrays and must end in a report, not in an
  // exhausted stack.
  const Case cases[] = {
      {R"({"serverHosts": {"Orvia2": 7}})", "serverHosts.Orvia2: expected a string, got the number 7"},
      {R"({"serverHosts": ["api.example.org"]})", "serverHosts: expected an object, got array"},
      {"[]", "expected a JSON object, got array"},
      {"{", "not valid JSON"},
      {R"({"serverHosts":)" + std::string(100000, '[') + std::string(100000, ']') + "}", "nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Without this, a message from an earlier case could satisfy the checks below.
    log().Clear();
    WriteFile(c.text);
    EXPECT_EQ(BuildSettings::ServerHost(Server::Orvia2), std::nullopt);
    EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "BuildSettings: " + packaged() + "/BuildSettings.json: "));
    EXPECT_TRUE(log().Contains(engine::LogLevel::Error, c.reason));
  }
}

}  // namespace
}  // namespace vantaro
