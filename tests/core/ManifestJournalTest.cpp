// The journal beside the persistent manifest: what a replay gives, and what the launch after an
// interrupted update (a killed process, or a power cut that kept some writes and lost others)
// makes of the files still in doubt.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ManifestJournal.h"
#include "core/ResourceFiles.h"
#include "core/VersionConfig.h"
#include "engine/io/Files.h"
#include "tests/support/TempDir.h"

namespace vantaro {
namespace {

std::string Md5(const std::string& body) { return ResourceFiles::Md5Hex(body); }

class ManifestJournalTest : public ::testing::Test {
 protected:
  std::string Folder() const { return dir.path() + "/RES/Android"; }
  std::string Manifest() const { return Folder() + "/Version.txt"; }
  void Put(const std::string& name, const std::string& body) { engine::fs::AtomicReplace(Folder() + "/" + name, body); }
  std::optional<std::string> Body(const std::string& name) const { return engine::fs::ReadText(Folder() + "/" + name); }
  // A saved manifest of version 1 recording `files`, each with its body in place.
  VersionConfig Seed(const std::map<std::string, std::string>& files) {
    VersionConfig base;
    base.resVersion = 1;
    for (const auto& [name, body] : files) {
      Put(name, body);
      base.fileList.insert_or_assign(name, Md5(body));
    }
    engine::fs::AtomicReplace(Manifest(), base.ToFileText());
    return base;
  }
  std::map<std::string, std::string> Recorded(const VersionConfig& config) const {
    return {config.fileList.begin(), config.fileList.end()};
  }

  testsupport::TempDir dir;
};

TEST_F(ManifestJournalTest, ReplayAppliesRecordsInOrderAndStopsAtATornLine) {
  VersionConfig base = Seed({{"a.ab", "A1"}, {"b.ab", "B1"}});
  {
    ManifestJournal journal(Manifest());
    journal.Doubt({"a.ab", "b.ab", "odd name\nwith a line break:3 S"});
    journal.Set("a.ab", Md5("A2"));
    journal.Remove("b.ab");
    journal.Set("odd name\nwith a line break:3 S", "d1");
    journal.Commit();
    journal.Doubt({"c.ab"});
    journal.Set("c.ab", "c1");
  }
  // A killed write leaves part of a record at the end.
  const std::string path = ManifestJournal::PathFor(Manifest());
  EXPECT_EQ(path, Folder() + "/.Version.txt.journal");
  engine::fs::WriteText(path, engine::fs::ReadText(path).value() + "S 4:x.ab 32:0123");

  const std::vector<std::string> doubt = ManifestJournal::Replay(Manifest(), base);
  EXPECT_EQ(doubt, (std::vector<std::string>{"c.ab"}));  // the commit settled the first batch
  EXPECT_EQ(base.fileList.entries(), (std::vector<std::pair<std::string, std::string>>{
                                         {"a.ab", Md5("A2")}, {"odd name\nwith a line break:3 S", "d1"}, {"c.ab", "c1"}}));
  // Load gives the same, without looking at any file.
  EXPECT_EQ(ManifestJournal::Load(Manifest())->ToFileText(), base.ToFileText());
  EXPECT_EQ(ManifestJournal::Load(Folder() + "/none.txt"), std::nullopt);
}

// Each case: what is in place after the interruption, and what the records say of one file
// (`a.ab`, recorded as A1 before the update) in a batch that was never committed.
TEST_F(ManifestJournalTest, RecoveryKeepsOnlyFilesThatHoldTheirRecordedDigest) {
  struct Case {
    const char* what;
    std::optional<std::string> onDisk;  // a.ab's content afterwards; none: missing
    std::optional<std::string> set;     // the body a Set record names; none: no Set record
    bool removed;                       // a Remove record
    std::optional<std::string> kept;    // a.ab's digest afterwards (recorded and in place); none: gone
  };
  const Case cases[] = {
      {"untouched", "A1", std::nullopt, false, "A1"},
      {"replaced and recorded", "A2", "A2", false, "A2"},
      {"replaced, killed before its record", "A2", std::nullopt, false, std::nullopt},
      {"recorded, its content lost (power cut)", "A1", "A2", false, std::nullopt},
      {"recorded, torn by a power cut", "A2 but half", "A2", false, std::nullopt},
      {"deleted and recorded", std::nullopt, std::nullopt, true, std::nullopt},
      {"deleted, killed before its record", std::nullopt, std::nullopt, false, std::nullopt},
      {"deletion recorded, the file came back (power cut)", "A1", std::nullopt, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::fs::DeleteTree(dir.path() + "/RES");
    VersionConfig base = Seed({{"a.ab", "A1"}, {"keep.ab", "K"}});
    {
      ManifestJournal journal(Manifest());
      journal.Doubt({"a.ab", "new.ab", "../outside.ab"});
      if (c.set) journal.Set("a.ab", Md5(*c.set));
      if (c.removed) journal.Remove("a.ab");
    }
    if (c.onDisk)
      Put("a.ab", *c.onDisk);
    else
      engine::fs::DeleteFile(Folder() + "/a.ab");
    Put("new.ab", "arrived, never recorded");
    engine::fs::WriteText(dir.path() + "/RES/outside.ab", "not the update's");

    ASSERT_TRUE(ManifestJournal::Recover(Manifest(), Folder(), base));
    std::map<std::string, std::string> expected{{"keep.ab", Md5("K")}};
    if (c.kept) expected["a.ab"] = Md5(*c.kept);
    EXPECT_EQ(Recorded(base), expected);
    // What the records no longer hold is gone from the folder, so nothing unrecorded stays.
    EXPECT_EQ(Body("a.ab"), c.kept);
    EXPECT_EQ(Body("new.ab"), std::nullopt);
    EXPECT_EQ(Body("keep.ab"), "K");
    EXPECT_TRUE(engine::fs::IsFile(dir.path() + "/RES/outside.ab"));
    // Saved whole, the journal gone: the next launch reads the same.
    EXPECT_FALSE(ManifestJournal::Exists(Manifest()));
    EXPECT_EQ(engine::fs::ReadText(Manifest()), base.ToFileText());
    EXPECT_FALSE(ManifestJournal::Recover(Manifest(), Folder(), base));
  }
}

TEST_F(ManifestJournalTest, RecoveryChecksTheUncommittedBatchOnlyAndCanRunTwice) {
  VersionConfig base = Seed({{"a.ab", "A1"}, {"b.ab", "B1"}});
  {
    ManifestJournal journal(Manifest());
    journal.Doubt({"a.ab"});
    journal.Set("a.ab", Md5("A2"));
    journal.Commit();  // a.ab was on the disk before this
    journal.Doubt({"b.ab"});
    journal.Set("b.ab", Md5("B2"));
  }
  Put("a.ab", "A2");
  Put("b.ab", "B2 torn");
  const std::string journalText = engine::fs::ReadText(ManifestJournal::PathFor(Manifest())).value();
  VersionConfig first = base;
  ASSERT_TRUE(ManifestJournal::Recover(Manifest(), Folder(), first));
  EXPECT_EQ(Recorded(first), (std::map<std::string, std::string>{{"a.ab", Md5("A2")}}));
  // Killed after saving the result and before deleting the journal: the same journal replayed
  // onto the saved manifest comes to the same result.
  engine::fs::WriteText(ManifestJournal::PathFor(Manifest()), journalText);
  VersionConfig second = VersionConfig::Parse(engine::fs::ReadText(Manifest()).value());
  ASSERT_TRUE(ManifestJournal::Recover(Manifest(), Folder(), second));
  EXPECT_EQ(second.ToFileText(), first.ToFileText());
}

}  // namespace
}  // namespace vantaro
