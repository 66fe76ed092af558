// The loader's resource paths, the manifest it saves, and the fetches of manifests and of the
// channel configuration from packaged files and from a local HTTP server.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/web/WebRequest.h"
#include "tests/engine/web/WebTestServer.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"

namespace vantaro {
namespace {

using engine::LogLevel;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Copies the file list out in its own iteration order, so comparing two results checks the order
// of the entries as well as their names and digests.
Entries EntriesOf(const VersionConfig& config) {
  Entries entries;
  for (const auto& [name, digest] : config.fileList) entries.emplace_back(name, digest);
  return entries;
}

// What a fetch task handed to its callbacks.
template <class Record>
struct Outcome {
  // Both optionals stay empty until a callback runs. The counter is shared by the two callbacks,
  // so done() turns true on either, and a count of 1 shows that just one of them ran, once.
  std::optional<Record> record;
  std::optional<std::string> error;
  int calls = 0;
  bool done() const { return calls > 0; }

  // The lambdas returned here and by onError() capture this, so the Outcome must stay alive and in
  // place for as long as the task may still call them.
  std::function<void(const Record&)> onComplete() {
    return [this](const Record& r) {
      record = r;
      ++calls;
    };
  }
  std::function<void(const std::string&)> onError() {
    return [this](const std::string& e) {
      error = e;
      ++calls;
    };
  }
};

// Fixture that lets a test treat a fetch as if it were synchronous: the coroutine is started on
// the loader and the harness steps frames until a callback has answered.
class LoaderPathsTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The fail point is set through a free function and not on an object of the test. It is cleared
  // here too, so a test that stops early cannot make writes in a later test fail.
  void TearDown() override { engine::fs::SetAtomicReplaceFailAfter(std::nullopt); }

  bool RunUntilAnswered(const std::function<bool()>& done) { return testsupport::RunFramesUntil(*this, done); }

  // Takes a file path or a URL, as DoLoadVersion does. The checks are EXPECT and not ASSERT
  // because the function returns a value, and ASSERT may only be used where the return type is
  // void. A failed load therefore comes back with an empty record, which callers must test before
  // they read it.
  Outcome<VersionConfig> LoadVersion(const std::string& path) {
    Outcome<VersionConfig> outcome;
    Loader* loader = Loader::Instance();
    loader->StartCoroutine(loader->DoLoadVersion(path, outcome.onComplete(), outcome.onError()));
    EXPECT_TRUE(RunUntilAnswered([&] { return outcome.done(); })) << path;
    RunFrames(2);  // a second call would show up here
    EXPECT_EQ(outcome.calls, 1) << path;
    return outcome;
  }

  std::string ResFolder(const std::string& root) const { return root + "/RES/Android"; }
};

TEST_F(LoaderPathsTest, InitComputesThePathsBelowBothFolders) {
  for (bool fromStreaming : {false, true}) {
    SCOPED_TRACE(fromStreaming ? "assets from the packaged folder" : "assets from the persistent folder");
    log().Clear();
    // The launch component is read when the loader computes its paths.
    GameLaunch::Instance()->assetsFromStreaming = fromStreaming;
    // The paths are computed when the loader is set up, so a loader left from the previous round
    // would still hold those of the other flag value. It is destroyed, and a frame is run for that
    // to take effect, before Instance() is asked for a new one.
    if (Loader* old = Loader::Existing()) {
      old->DestroySelf();
      RunFrames(1);
    }
    Loader* loader = Loader::Instance();

    EXPECT_EQ(loader->platform, "/Android");
    EXPECT_EQ(loader->platformPath, "/RES/Android");
    EXPECT_EQ(loader->StreamingAssetsPath, ResFolder(packaged()));
    EXPECT_EQ(loader->PersistentDataPath, ResFolder(persistent()));
    EXPECT_EQ(loader->VersionPath_S, ResFolder(packaged()) + "/Version.txt");
    EXPECT_EQ(loader->VersionPath_P, ResFolder(persistent()) + "/Version.txt");
    // LocalAssetPath is the one path that follows the flag: the packaged folder when it is true,
    // the persistent one when it is false. The other expectations are the same in both rounds.
    const std::string local = fromStreaming ? ResFolder(packaged()) : ResFolder(persistent());
    EXPECT_EQ(loader->LocalAssetPath, local);
    EXPECT_TRUE(log().Has(LogLevel::Info, local));
    EXPECT_EQ(loader->ServerResPath, "") << "unset until the version answer";
  }
}

TEST_F(LoaderPathsTest, SavedManifestReadsBackWithItsOrderAndExactText) {
  Loader* loader = Loader::Instance();
  loader->versionConfig_P->resVersion = 42;
  // The names are deliberately out of alphabetical order. A sorted container would put "Android"
  // first and fail the text comparison below.
  for (const char* name : {"z.ab", "lua.ab", "ui/login.ab", "Android"}) loader->versionConfig_P->AddFile(name, std::string("md5-") + name);
  loader->SaveVersion();  // the folder does not exist yet

  const auto text = engine::fs::ReadText(loader->VersionPath_P);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"resVersion":42,"fileList":{"z.ab":"md5-z.ab","lua.ab":"md5-lua.ab","ui/login.ab":"md5-ui/login.ab","Android":"md5-Android"}})"
            "\n");

  auto read = LoadVersion(loader->VersionPath_P);
  ASSERT_TRUE(read.record);
  EXPECT_EQ(read.record->resVersion, 42);
  EXPECT_EQ(EntriesOf(*read.record), EntriesOf(*loader->versionConfig_P));
  EXPECT_TRUE(log().Has(LogLevel::Info, "loadVersion" + loader->VersionPath_P));

  // Saving again replaces the whole file (a shorter manifest leaves nothing of the longer one).
  *loader->versionConfig_P = VersionConfig();
  loader->versionConfig_P->resVersion = 3;
  loader->SaveVersion();
  EXPECT_EQ(engine::fs::ReadText(loader->VersionPath_P), "{\"resVersion\":3,\"fileList\":{}}\n");
}

TEST_F(LoaderPathsTest, AnInterruptedSaveLeavesThePreviousManifest) {
  Loader* loader = Loader::Instance();
  loader->versionConfig_P->resVersion = 1;
  loader->versionConfig_P->AddFile("a.ab", "1");
  loader->SaveVersion();
  // Taken after the first save and before the next changes, so it holds version 1 with a.ab alone.
  const std::string before = loader->versionConfig_P->ToFileText();

  loader->versionConfig_P->resVersion = 2;
  loader->versionConfig_P->AddFile("b.ab", "2");
  // Set only after the first save, so that a complete file exists and it is the replacement that
  // fails.
  engine::fs::SetAtomicReplaceFailAfter(10);
  EXPECT_THROW(loader->SaveVersion(), engine::IoError);
  engine::fs::SetAtomicReplaceFailAfter(std::nullopt);

  EXPECT_EQ(engine::fs::ReadText(loader->VersionPath_P), before);
  EXPECT_EQ(engine::fs::List(loader->PersistentDataPath), std::vector<std::string>{"Version.txt"})
      << "no temporary file is left behind";
  // Reads from disk. The versionConfig_P in memory was already moved on to version 2 above, so
  // checking that would say nothing about the file.
  auto read = LoadVersion(loader->VersionPath_P);
  ASSERT_TRUE(read.record);
  EXPECT_EQ(read.record->resVersion, 1);
}

TEST_F(LoaderPathsTest, DoLoadVersionReadsAPackagedManifestAndOneFromTheServer) {
  engine::fs::CreateDirectories(ResFolder(packaged()));
  // The key b stands before a to show that the order of the text is kept. The digest of a is "1"
  // here and "10" on the server, so mixing up the two sources would show.
  engine::fs::WriteText(ResFolder(packaged()) + "/Version.txt", R"({"resVersion":7,"fileList":{"b":"2","a":"1"}})" "\n");
  webtest::TestServer server;
  server.http().Get("/res/Android/Version.txt", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"resVersion":8,"fileList":{"a":"10","c":"3"}})", "text/plain");
  });
  // An answer without a fileList key. It must be accepted as a manifest with no files, not
  // reported as an error.
  server.http().Get("/res/Android/short.txt", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"resVersion":3})", "text/plain");
  });
  server.Start();

  auto packagedRead = LoadVersion(Loader::Instance()->VersionPath_S);
  ASSERT_TRUE(packagedRead.record) << packagedRead.error.value_or("");
  EXPECT_EQ(packagedRead.record->resVersion, 7);
  EXPECT_EQ(EntriesOf(*packagedRead.record), (Entries{{"b", "2"}, {"a", "1"}}));

  auto served = LoadVersion(server.Url("/res/Android/Version.txt"));
  ASSERT_TRUE(served.record) << served.error.value_or("");
  EXPECT_EQ(served.record->resVersion, 8);
  EXPECT_EQ(EntriesOf(*served.record), (Entries{{"a", "10"}, {"c", "3"}}));
  EXPECT_TRUE(log().Has(LogLevel::Info, "loadVersion" + server.Url("/res/Android/Version.txt")));

  auto shortOne = LoadVersion(server.Url("/res/Android/short.txt"));
  ASSERT_TRUE(shortOne.record);
  EXPECT_EQ(shortOne.record->resVersion, 3);
  EXPECT_TRUE(shortOne.record->fileList.empty());
  // The log is not cleared between the three loads, so this covers all of them.
  EXPECT_EQ(log().Count(LogLevel::Error), 0u);
}

TEST_F(LoaderPathsTest, AFailedFetchLogsThePathAndTheErrorAndCallsOnError) {
  webtest::TestServer server;
  server.Start();  // no routes: every path is 404
  struct Case {
    std::string path, error;
  };
  const std::string missingFile = ResFolder(packaged()) + "/Version.txt";
  // Three different ways to fail: a server that answers with an error status, a local file that
  // does not exist, and a port where nothing accepts the connection.
  const std::vector<Case> cases = {
      {server.Url("/res/Android/Version.txt"), "HTTP/1.1 404 Not Found"},
      {missingFile, "Cannot read file: " + missingFile},
      {"http://127.0.0.1:" + std::to_string(webtest::ClosedPort()) + "/Version.txt", "Couldn't connect to server"},
  };
  for (const Case& c : cases) {
    log().Clear();
    auto outcome = LoadVersion(c.path);
    EXPECT_EQ(outcome.record, std::nullopt) << c.path;
    // An empty optional never equals a string, so this also proves that onError was the callback
    // that ran.
    EXPECT_EQ(outcome.error, c.error) << c.path;
    EXPECT_TRUE(log().Has(LogLevel::Info, "loadVersion" + c.path));
    EXPECT_TRUE(log().Has(LogLevel::Info, "DoLoadVersion:" + c.path)) << c.path;
    // The error line joins the prefix and the error text without a separator, as in
    // "DoLoadVersionHTTP/1.1 404 Not Found", while the info line above has a colon and the path.
    EXPECT_TRUE(log().Has(LogLevel::Error, "DoLoadVersion" + c.error)) << c.path;
  }
}

TEST_F(LoaderPathsTest, AnAnswerThatIsNoManifestCallsOnErrorNotOnComplete) {
  webtest::TestServer server;
  // The last path segment is captured and selects the body. Each answer is sent with the default
  // success status, so the transfer works and it is the content that must be rejected.
  server.http().Get(R"(/answer/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
    const std::string kind = req.matches[1];
    if (kind == "empty") res.set_content("", "text/plain");
    if (kind == "html") res.set_content("<html>maintenance</html>", "text/html");
    if (kind == "array") res.set_content("[1,2,3]", "application/json");
    // Well-formed JSON with the right key but text where a number belongs, so parsing alone is not
    // enough to reject it.
    if (kind == "wrong") res.set_content(R"({"resVersion":"new"})", "application/json");
  });
  server.Start();
  for (const char* kind : {"empty", "html", "array", "wrong"}) {
    const std::string url = server.Url(std::string("/answer/") + kind);
    auto outcome = LoadVersion(url);
    EXPECT_EQ(outcome.record, std::nullopt) << kind;
    // ASSERT, because the next line dereferences the error.
    ASSERT_TRUE(outcome.error) << kind;
    EXPECT_NE(outcome.error->find(url), std::string::npos) << "the text names what was asked: " << *outcome.error;
    EXPECT_TRUE(log().Contains(LogLevel::Error, "DoLoadVersion")) << kind;
  }
}

TEST_F(LoaderPathsTest, LoadChannelConfigReadsThePackagedFileAndStoresIt) {
  const std::string path = packaged() + "/ChannelConfig.txt";
  engine::fs::WriteText(path, R"({"environment":"Orvia2","loginSDK":"mi"})");
  Loader* loader = Loader::Instance();

  std::optional<Loader::ChannelConfig> got;
  // Filled inside the callback. Looking at the loader after the wait could not tell whether the
  // config was stored before or after onLoad ran.
  std::string storedWhenCalled;
  loader->LoadChannelConfig(
      [&](const Loader::ChannelConfig& config) {
        got = config;
        storedWhenCalled = Loader::Instance()->channelConfig.environment;
      },
      [&](const std::string& e) { ADD_FAILURE() << e; });
  ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->environment, "Orvia2");
  EXPECT_EQ(got->loginSDK, "mi");
  EXPECT_EQ(storedWhenCalled, "Orvia2") << "stored before onLoad runs";
  EXPECT_EQ(loader->channelConfig.loginSDK, "mi");
  EXPECT_TRUE(log().Has(LogLevel::Info, "loadChannelConfig" + path));
}

TEST_F(LoaderPathsTest, AMissingOrBrokenChannelConfigCallsOnError) {
  const std::string path = packaged() + "/ChannelConfig.txt";
  Loader* loader = Loader::Instance();
  std::optional<std::string> error;
  // Starts a load and waits for its error. The reset is needed because the second load would
  // otherwise count as answered at once by the error of the first.
  auto load = [&] {
    error.reset();
    loader->LoadChannelConfig([&](const Loader::ChannelConfig&) { ADD_FAILURE() << "onLoad"; },
                              [&](const std::string& e) { error = e; });
    return RunUntil([&] { return error.has_value(); });
  };

  // No file has been written yet, so this load covers the missing file. The write below turns the
  // next one into the broken case.
  ASSERT_TRUE(load());
  EXPECT_EQ(*error, "Cannot read file: " + path);
  EXPECT_TRUE(log().Has(LogLevel::Info, "DoLoadChannelConfig:" + path));
  EXPECT_TRUE(log().Has(LogLevel::Error, "DoLoadChannelConfigCannot read file: " + path));

  // Valid JSON, but environment is a number where text is expected.
  engine::fs::WriteText(path, R"({"environment":7})");
  ASSERT_TRUE(load());
  EXPECT_NE(error->find(path), std::string::npos) << *error;
  EXPECT_EQ(loader->channelConfig.environment, "") << "nothing is stored from a broken file";
}

}  // namespace
}  // namespace vantaro
