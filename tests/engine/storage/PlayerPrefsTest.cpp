/*
 * Runs the static PlayerPrefs store against a SQLite file in a temporary folder and checks what
 * reaches the disk. Set and Delete calls change pending state that reads see at once, and Save or
 * Close writes it out. Abandon drops the connection together with whatever is unsaved, so a read
 * after it has to come from the file. The tests lean on that sequence: change, Save, Abandon, read
 * again. The store and the persistent path are process-wide, so the fixture sets the path before a
 * test and clears both afterwards.
 */
#include "engine/storage/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "tests/support/TempDir.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Paths;
using engine::PlayerPrefs;
namespace fs = engine::fs;

namespace {

// Each test gets its own persistent folder and leaves no connection behind.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  // The database path follows the persistent folder, so the folder has to be set before a test
  // first touches PlayerPrefs.
  void SetUp() override {
    engine::Log::SetTerminal(false);
    Paths::SetPersistent(dir_.path());
  }
  // Abandon comes first, while the path still points at this test's folder: a folder change makes
  // the store save what is pending, and leftovers must not travel on. The folder itself outlives
  // this call, because dir_ is destroyed with the fixture.
  void TearDown() override {
    PlayerPrefs::Abandon();
    Paths::SetPersistent("");
    engine::Log::SetTerminal(true);
  }
  testsupport::TempDir dir_;
};

TEST_F(PlayerPrefsTest, ValuesSurviveCloseAndReopenAfterSave) {
  EXPECT_EQ(PlayerPrefs::DatabasePath(), dir_ / "prefs.db");
  PlayerPrefs::SetString("PuzzleCacheData3", "{\"pieces\":[1,2,3]}");
  PlayerPrefs::SetInt("launchCount", -42);
  PlayerPrefs::SetFloat("volume", 0.1f);
  // An empty value is still a stored value. If it were treated as missing, the read below would
  // return "default" instead of "".
  PlayerPrefs::SetString("empty", "");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Abandon();  // nothing unsaved: the stored values are all there is

  EXPECT_EQ(PlayerPrefs::GetString("PuzzleCacheData3"), "{\"pieces\":[1,2,3]}");
  EXPECT_EQ(PlayerPrefs::GetInt("launchCount"), -42);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);  // exact: the text round-trips
  EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
  EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
  EXPECT_TRUE(fs::IsFile(dir_ / "prefs.db"));
}

TEST_F(PlayerPrefsTest, CloseSavesPendingChanges) {
  PlayerPrefs::SetString("token", "abc");
  PlayerPrefs::Close();
  // Abandon would discard anything still pending, so the value can be read below only if Close had
  // already written it.
  PlayerPrefs::Abandon();
  EXPECT_EQ(PlayerPrefs::GetString("token"), "abc");
}

TEST_F(PlayerPrefsTest, UnsavedChangesAreLostOnAbandonButStoredOnesStay) {
  PlayerPrefs::SetString("kept", "1");
  PlayerPrefs::SetString("overwritten", "old");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetString("overwritten", "new");
  PlayerPrefs::SetString("unsaved", "x");
  // The deletion is pending like any other change: it hides the stored row from HasKey now, and
  // the row shows again once Abandon drops it.
  PlayerPrefs::DeleteKey("kept");
  EXPECT_EQ(PlayerPrefs::GetString("overwritten"), "new");  // visible before the save
  EXPECT_FALSE(PlayerPrefs::HasKey("kept"));

  PlayerPrefs::Abandon();
  EXPECT_EQ(PlayerPrefs::GetString("kept"), "1");
  EXPECT_EQ(PlayerPrefs::GetString("overwritten"), "old");
  EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
}

TEST_F(PlayerPrefsTest, ProcessKilledBetweenSavesKeepsTheLastSave) {
  PlayerPrefs::Abandon();  // no connection may cross the fork
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // Assertions in the child would not reach the parent's test result, so the two Save results are
  // folded into the exit code. _exit skips destructors and exit handlers, which leaves the
  // database as a killed process would.
  if (child == 0) {
    PlayerPrefs::SetString("a", "first save");
    bool ok = PlayerPrefs::Save();
    PlayerPrefs::SetString("b", "second save");
    ok = PlayerPrefs::Save() && ok;
    PlayerPrefs::SetString("c", "never saved");
    PlayerPrefs::SetString("a", "changed, never saved");
    _exit(ok ? 0 : 1);  // dies without closing anything
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WIFEXITED rules out death by a signal, whose status carries no exit code. Code 0 means both
  // saves succeeded.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The saves sit in the write-ahead log that nobody checkpointed.
  EXPECT_TRUE(fs::Exists(dir_ / "prefs.db-wal"));

  // Capturing starts before the first read, so the reopening that picks up the leftover log is
  // covered by the check for zero errors.
  LogCapture log;
  EXPECT_EQ(PlayerPrefs::GetString("a"), "first save");
  EXPECT_EQ(PlayerPrefs::GetString("b"), "second save");
  EXPECT_FALSE(PlayerPrefs::HasKey("c"));
  // Reading the recovered data is not enough; the store must also accept new writes after the
  // crash.
  PlayerPrefs::SetString("c", "now");
  EXPECT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(PlayerPrefsTest, HasKeyDeleteKeyAndDeleteAll) {
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
  PlayerPrefs::SetString("k", "v");
  PlayerPrefs::SetString("other", "o");
  EXPECT_TRUE(PlayerPrefs::HasKey("k"));
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::DeleteKey("k");
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
  EXPECT_EQ(PlayerPrefs::GetString("k", "gone"), "gone");
  // This save has to carry a deletion of a row that is already in the file. The other key shows
  // that only the named row goes.
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Abandon();
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
  EXPECT_TRUE(PlayerPrefs::HasKey("other"));

  // DeleteAll and the following set are written by one Save, so their order matters: clearing the
  // table after storing "after" would lose it.
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("other"));
  PlayerPrefs::SetString("after", "1");  // a key set after DeleteAll survives it
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Abandon();
  EXPECT_FALSE(PlayerPrefs::HasKey("other"));
  EXPECT_EQ(PlayerPrefs::GetString("after"), "1");
}

TEST_F(PlayerPrefsTest, UnicodeAndAwkwardKeysAndValuesAreStoredExactly) {
  // The keys and values with a NUL inside need explicit lengths, 3 + 1 + 3 = 7 and 3 + 1 + 5 = 9,
  // because building a std::string from a plain literal stops at the first NUL. The quote case
  // would break a statement that had the text pasted into it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"PuzzleCacheData卫星", "{\"名字\":\"天宫\",\"emoji\":\"🛰️\"}"},
      {"quote'; DROP TABLE prefs; --", "it's \"quoted\""},
      {"", "empty key"},
      {std::string("nul\0key", 7), std::string("nul\0value", 9)},
      {"long", std::string(200000, 'x')},
  };
  for (const auto& [key, value] : cases) PlayerPrefs::SetString(key, value);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Abandon();
  for (const auto& [key, value] : cases) EXPECT_EQ(PlayerPrefs::GetString(key), value) << key;
  // A key cut at its NUL would have been stored as "nul".
  EXPECT_FALSE(PlayerPrefs::HasKey("nul"));
}

TEST_F(PlayerPrefsTest, NumbersAreTextAndNonNumbersReadAsDefault) {
  PlayerPrefs::SetInt("i", 2147483647);
  PlayerPrefs::SetFloat("f", -1.5e-7f);
  PlayerPrefs::SetString("text", "abc");
  PlayerPrefs::SetString("partial", "12abc");
  PlayerPrefs::SetString("big", "99999999999");
  EXPECT_EQ(PlayerPrefs::GetString("i"), "2147483647");
  EXPECT_EQ(PlayerPrefs::GetInt("i"), 2147483647);
  EXPECT_EQ(PlayerPrefs::GetFloat("f"), -1.5e-7f);
  // A float cannot hold 2147483647 exactly; both sides round to 2147483648, so the comparison
  // holds.
  EXPECT_EQ(PlayerPrefs::GetFloat("i"), 2147483647.0f);
  // A stored text counts as an integer only if the whole of it is one and it fits in an int. A
  // fraction, trailing letters as in "12abc", or 99999999999 give the default 7, not a truncated
  // or clamped number.
  EXPECT_EQ(PlayerPrefs::GetInt("f", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetInt("text", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetInt("partial", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetInt("big", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
}

TEST_F(PlayerPrefsTest, ChangingThePersistentFolderSwitchesDatabases) {
  PlayerPrefs::SetString("where", "first");
  testsupport::TempDir second;
  Paths::SetPersistent(second.path());
  // Pending changes belong to the folder they were made in, so the first store's value must not
  // show through here.
  EXPECT_FALSE(PlayerPrefs::HasKey("where"));
  PlayerPrefs::SetString("where", "second");
  ASSERT_TRUE(PlayerPrefs::Save());

  Paths::SetPersistent(dir_.path());
  EXPECT_EQ(PlayerPrefs::GetString("where"), "first");  // saved when the folder changed
  Paths::SetPersistent(second.path());
  EXPECT_EQ(PlayerPrefs::GetString("where"), "second");
}

TEST_F(PlayerPrefsTest, UnusableDatabaseIsReportedAndChangesStayPending) {
  struct Case {
    const char* name;
    // The lambdas in the table capture nothing, which is what lets them convert to this plain
    // function pointer.
    void (*spoil)(const std::string& folder);
  };
  const Case cases[] = {
      {"folder unset", [](const std::string&) { Paths::SetPersistent(""); }},
      {"db is a folder", [](const std::string& f) { fs::CreateDirectories(f + "/prefs.db"); }},
  };
  for (const Case& c : cases) {
    testsupport::TempDir folder;
    Paths::SetPersistent(folder.path());
    // Spoiling comes before the first PlayerPrefs call of the round, so the store meets the bad
    // location when it tries to open it.
    c.spoil(folder.path());
    LogCapture log;
    PlayerPrefs::SetString("k", "v");
    EXPECT_EQ(PlayerPrefs::GetString("k"), "v") << c.name;
    EXPECT_FALSE(PlayerPrefs::Save()) << c.name;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerPrefs: cannot")) << c.name;
    EXPECT_EQ(PlayerPrefs::GetString("k"), "v") << c.name;  // still pending, not lost
    // Drops the change that could not be saved, so the next round starts with nothing pending.
    PlayerPrefs::Abandon();
  }
}

// A file that is not a database is kept aside, byte for byte, under a name with the time, and a
// fresh store takes its place: one warning, then settings are stored again (and nothing is moved
// on the next open).
TEST_F(PlayerPrefsTest, DamagedDatabaseIsKeptAsideAndAFreshStoreBegins) {
  // SQLite files start with a fixed header text. A run of one letter lacks it, so SQLite reports
  // that the file is not a database.
  const std::string garbage(4096, 'g');
  fs::WriteText(dir_ / "prefs.db", garbage);
  fs::WriteText(dir_ / "prefs.db-wal", "stale log");
  fs::WriteText(dir_ / "prefs.db-shm", "stale index");
  LogCapture log;
  PlayerPrefs::SetString("k", "v");
  ASSERT_TRUE(PlayerPrefs::Save());
  // Forces a second open. The single warning counted below shows that this open found the fresh
  // store healthy.
  PlayerPrefs::Abandon();
  EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
  PlayerPrefs::Close();

  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "is damaged (file is not a database)"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // SQLite itself may drop the stale log and index when it closes the damaged file; what is left
  // of them is kept beside it.
  std::vector<std::string> aside;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 matches only at the start of the name, so it works as a prefix test.
    if (name.rfind("prefs.db.damaged-", 0) == 0) aside.push_back(name);
    else EXPECT_TRUE(name == "prefs.db" || name == "prefs.db-wal" || name == "prefs.db-shm") << name;
  }
  // Directory order is unspecified. Sorting puts the database first, since its name is a prefix of
  // the one ending in "-wal".
  std::sort(aside.begin(), aside.end());
  ASSERT_FALSE(aside.empty());
  // The size check after this counts 15 characters for the time: 8 date digits, a dash and 6 clock
  // digits.
  EXPECT_EQ(fs::ReadText(dir_ / aside[0]), garbage);
  // prefs.db.damaged-YYYYMMDD-HHMMSS, in UTC.
  EXPECT_EQ(aside[0].size(), std::string("prefs.db.damaged-").size() + 15) << aside[0];
  // A log kept aside must carry the same time as its database, or the two could no longer be
  // matched.
  for (size_t i = 1; i < aside.size(); ++i) EXPECT_EQ(aside[i], aside[0] + "-wal");
}

}  // namespace
