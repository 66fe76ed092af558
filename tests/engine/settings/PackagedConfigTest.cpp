// The reader of the configuration files packaged with the app, and its error rule.
#include <gtest/gtest.h>

#include <map>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/settings/PackagedConfig.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

namespace {

using engine::LogLevel;
using engine::PackagedConfig;

struct Hosts {
  std::map<std::string, std::string> serverHosts;
  static void DeclareFields(engine::FieldList<Hosts>& f) { f("serverHosts", &Hosts::serverHosts); }
};

struct Limit {
  uint64_t logRotateBytes = 7;
  static void DeclareFields(engine::FieldList<Limit>& f) { f("logRotateBytes", &Limit::logRotateBytes); }
};

constexpr const char* kName = "Sample.json";

class PackagedConfigTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  PackagedConfigTest() { PackagedConfig::Forget(kName); }
  ~PackagedConfigTest() override { PackagedConfig::Forget(kName); }
  void Write(const std::string& text) {
    engine::fs::WriteText(packaged() + "/" + kName, text);
    PackagedConfig::Forget(kName);
  }
};

TEST_F(PackagedConfigTest, AMissingFileIsTheDefaultsAndSilent) {
  EXPECT_TRUE(PackagedConfig::File(kName).isNull());
  EXPECT_EQ(PackagedConfig::View<Limit>(kName).logRotateBytes, 7u);
  EXPECT_TRUE(PackagedConfig::View<Hosts>(kName).serverHosts.empty());
  EXPECT_EQ(log().Count(LogLevel::Error), 0u);
}

// A broken file, or a member of the wrong kind, gives that view its defaults and one error line
// naming the file and the member, however often the views are read.
TEST_F(PackagedConfigTest, ErrorsGiveTheDefaultsAndAreLoggedOnceNamingFileAndMember) {
  struct Case {
    std::string text;
    const char* reason;
    uint64_t limit;  // what the other view reads
  } cases[] = {
      {"{", "not valid JSON", 7},
      {"[1]", "expected a JSON object, got array", 7},
      {R"({"serverHosts": {"a": 1}, "logRotateBytes": 9})", "serverHosts.a: expected a string, got the number 1", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log().Clear();
    Write(c.text);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(PackagedConfig::View<Hosts>(kName).serverHosts.empty());
      EXPECT_EQ(PackagedConfig::View<Limit>(kName).logRotateBytes, c.limit);
    }
    EXPECT_EQ(log().Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "Sample: " + packaged() + "/Sample.json: "));
    EXPECT_TRUE(log().Contains(LogLevel::Error, c.reason));
  }
}

TEST_F(PackagedConfigTest, AFileThatCannotBeReadIsAnError) {
  engine::fs::CreateDirectories(packaged() + "/" + kName);
  EXPECT_TRUE(PackagedConfig::File(kName).isNull());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Sample.json: cannot be read"));
}

// Kept per packaged folder: a file changed in place is seen after Forget, and setting the packaged
// folder (even to the same path) reads it anew.
TEST_F(PackagedConfigTest, ReadOncePerPackagedFolder) {
  Write(R"({"logRotateBytes": 1})");
  EXPECT_EQ(PackagedConfig::View<Limit>(kName).logRotateBytes, 1u);
  engine::fs::WriteText(packaged() + "/" + kName, R"({"logRotateBytes": 2})");
  EXPECT_EQ(PackagedConfig::View<Limit>(kName).logRotateBytes, 1u);
  PackagedConfig::Forget(kName);
  EXPECT_EQ(PackagedConfig::View<Limit>(kName).logRotateBytes, 2u);

  testsupport::TempDir other;
  engine::fs::WriteText(other.path() + "/" + kName, R"({"logRotateBytes": 3})");
  engine::Paths::SetPackaged(other.path());
  EXPECT_EQ(PackagedConfig::View<Limit>(kName).logRotateBytes, 3u);
  engine::fs::WriteText(packaged() + "/" + kName, R"({"logRotateBytes": 4})");
  engine::Paths::SetPackaged(packaged());
  EXPECT_EQ(PackagedConfig::View<Limit>(kName).logRotateBytes, 4u);

  // Without a packaged folder nothing is read.
  engine::Paths::SetPackaged("");
  EXPECT_TRUE(PackagedConfig::File(kName).isNull());
  engine::Paths::SetPackaged(packaged());
}

}  // namespace
