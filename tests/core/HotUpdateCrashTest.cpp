// A child process runs the start-up resource flow (copy check, copy, hot update) and is killed
// with SIGKILL at random moments, again and again while the server moves on to new versions; each
// next run resumes, and in the end the persistent folder and manifest are exactly the server's.
//
// The child is this test program itself, running HotUpdateCrashChild.Run with its folders and the
// server's address in the environment (without them that test does nothing).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/ResourceFiles.h"
#include "engine/io/Files.h"
#include "tests/core/HotUpdateFixture.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace vantaro {
namespace {

constexpr const char* kPackagedVar = "VANTARO_CRASH_PACKAGED";
constexpr const char* kPersistentVar = "VANTARO_CRASH_PERSISTENT";
constexpr const char* kServerVar = "VANTARO_CRASH_SERVER";

// The child: what the start screen does with the loader, until the hot update completes.
TEST(HotUpdateCrashChild, Run) {
  const char* packaged = std::getenv(kPackagedVar);
  const char* persistent = std::getenv(kPersistentVar);
  const char* server = std::getenv(kServerVar);
  if (!packaged || !persistent || !server) GTEST_SKIP() << "run by HotUpdateCrash only";

  testsupport::Harness harness;
  engine::Paths::SetPackaged(packaged);
  engine::Paths::SetPersistent(persistent);
  GameLaunch::Instance()->assetsFromStreaming = false;
  Loader* loader = Loader::Instance();
  loader->ServerResPath = server;

  std::optional<std::string> error;
  auto failed = [&error](const std::string& e) { error = e; };
  std::optional<bool> need;
  loader->CheckNeedCopyVersion([&need](bool b) { need = b; }, failed);
  ASSERT_TRUE(testsupport::RunFramesUntil(harness, [&] { return need || error; }));
  ASSERT_FALSE(error) << *error;
  if (*need) {
    bool copied = false;
    loader->CopyRes([&copied] { copied = true; }, {}, failed);
    ASSERT_TRUE(testsupport::RunFramesUntil(harness, [&] { return copied || error; }));
    ASSERT_FALSE(error) << *error;
  }
  bool updated = false;
  loader->HotUpdate([&updated] { updated = true; }, {}, failed);
  ASSERT_TRUE(testsupport::RunFramesUntil(harness, [&] { return updated || error; }));
  ASSERT_FALSE(error) << *error;
}

class HotUpdateCrash : public ::testing::Test {
 protected:
  // Starts the child; its pid.
  pid_t Spawn() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("VANTARO_CRASH_", 0) != 0 && entry.rfind("GTEST_", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0)
        env.push_back(entry);
    }
    // A killed child cannot remove its own temporary folders; these go with this test's.
    env.push_back("TMPDIR=" + childTemp.path());
    env.push_back(std::string(kPackagedVar) + "=" + packaged.path());
    env.push_back(std::string(kPersistentVar) + "=" + persistent.path());
    env.push_back(std::string(kServerVar) + "=" + server.Base());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=HotUpdateCrashChild.Run";
    std::vector<char*> argv{self.data(), filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  // The next server version: a third of the files changed, some gone, some new, in subfolders.
  void Publish(int round) {
    std::mt19937 random(1000 + round);
    for (const auto& [name, body] : server.Files()) {
      const int roll = static_cast<int>(random() % 6);
      if (roll < 2) server.Put(name, "round " + std::to_string(round) + " " + std::string(2000 + random() % 12000, 'u'));
      if (roll == 2) server.Remove(name);
    }
    for (int i = 0; i < 25; ++i)
      server.Put("r" + std::to_string(round) + "/sub" + std::to_string(i % 3) + "/n" + std::to_string(i) + ".ab",
                 std::string(1000 + random() % 16000, static_cast<char>('a' + i % 26)));
    server.SetVersion(round + 2);
  }

  std::string Res() const { return persistent.path() + "/RES/Android"; }

  // After a kill: every recorded file is in place, as recorded or (killed between replacing it and
  // saving its record) as the server serves it now; only a pending delete may be missing.
  void ExpectRecordsHold() {
    const std::optional<std::string> text = engine::fs::ReadText(Res() + "/Version.txt");
    if (!text) return;  // killed before the first copy completed
    const VersionConfig recorded = VersionConfig::Parse(*text);
    const auto files = hottest::FilesBelow(Res(), "Version.txt");
    const auto served = server.Files();
    for (const auto& [name, digest] : recorded.fileList) {
      auto it = files.find(name);
      if (it == files.end()) {
        EXPECT_FALSE(served.contains(name)) << name << " is recorded, missing, and still on the server";
        continue;
      }
      const std::string actual = ResourceFiles::Md5Hex(it->second);
      auto now = served.find(name);
      EXPECT_TRUE(actual == digest || (now != served.end() && now->second == it->second))
          << name << " holds neither what is recorded nor what the server serves";
    }
  }

  testsupport::TempDir packaged;
  testsupport::TempDir persistent;
  testsupport::TempDir childTemp;
  hottest::ResourceServer server;
};

TEST_F(HotUpdateCrash, KilledAtRandomMomentsEveryRunResumesToTheServersState) {
  // The package: version 1 with a few files; the server starts from it and moves on.
  VersionConfig package;
  package.resVersion = 1;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "pkg/p" + std::to_string(i) + ".ab", body = "packaged " + std::string(3000 + i * 500, 'p');
    hottest::WriteFile(packaged.path() + "/RES/Android/" + name, body);
    package.fileList.insert_or_assign(name, ResourceFiles::Md5Hex(body));
    server.Put(name, body);
  }
  hottest::WriteFile(packaged.path() + "/RES/Android/Version.txt", package.ToFileText());
  for (int i = 0; i < 120; ++i) server.Put("base/f" + std::to_string(i) + ".ab", std::string(4096, char('A' + i % 26)));
  server.SetVersion(2);

  std::mt19937 random(77);
  int kills = 0, completions = 0, round = 0, killsThisRound = 0;
  long window = 700;  // milliseconds
  for (int runs = 0; kills < 24 || completions < 2; ++runs) {
    ASSERT_LT(runs, 300) << kills << " kills, " << completions << " completed runs";
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = Spawn();
    ASSERT_GT(child, 0);
    // Any moment from start-up to the end of the work, as long as the last whole run took.
    const auto killAt = started + std::chrono::milliseconds(5 + random() % window);
    int status = 0;
    bool exited = false;
    while (std::chrono::steady_clock::now() < killAt) {
      if (waitpid(child, &status, WNOHANG) == child) {
        exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // At most six kills per server version, so the later ones see new versions too.
    if (!exited && kills < 24 && killsThisRound < 6) {
      ::kill(child, SIGKILL);
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (WIFSIGNALED(status)) {
        ++kills;
        ++killsThisRound;
        ExpectRecordsHold();
        continue;
      }
    } else if (!exited) {
      ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    // It ran to its end: the hot update must have completed.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed, status " << status;
    ++completions;
    window = std::max<long>(20, std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started).count());
    const auto files = hottest::FilesBelow(Res(), "Version.txt");
    EXPECT_TRUE(files == server.Files()) << "after round " << round << ":" << hottest::Differences(files, server.Files());
    Publish(++round);
    killsThisRound = 0;
  }
  // The last round, run to its end without a kill.
  const pid_t child = Spawn();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const auto files = hottest::FilesBelow(Res(), "Version.txt");
  EXPECT_TRUE(files == server.Files()) << "the folder differs from the server's:" << hottest::Differences(files, server.Files());
  const VersionConfig saved = VersionConfig::Parse(engine::fs::ReadText(Res() + "/Version.txt").value_or("{}"));
  EXPECT_EQ(saved.resVersion, server.Manifest().resVersion);
  EXPECT_TRUE(hottest::Entries(saved) == hottest::Entries(server.Manifest())) << "the manifest differs";
  EXPECT_GE(kills, 20);
  std::printf("%d kills, %d completed runs, %d rounds\n", kills, completions, round);
}

}  // namespace
}  // namespace vantaro
