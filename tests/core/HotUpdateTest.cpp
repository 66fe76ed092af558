// The copy of the packaged resources and the hot update from a resource server on 127.0.0.1:
// what lands in the persistent folder, what the persistent manifest records after every step,
// and what a failure, a corrupted body or an unsafe file name leaves behind.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/ResourceFiles.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "tests/core/HotUpdateFixture.h"

namespace vantaro {
namespace {

using hottest::Fault;
using hottest::FilesBelow;
using hottest::Outcome;
using hottest::WriteFile;

// Adds the packaged side to the shared fixture: a test writes a package, asks whether a copy is
// needed, then runs CopyRes and compares the persistent folder and manifest with what was
// packaged.
class CopyResTest : public hottest::HotUpdateFixture {
 protected:
  // A packaged folder listing `files` in this order under `version`.
  void Package(int64_t version, const std::vector<std::pair<std::string, std::string>>& files) {
    VersionConfig config;
    config.resVersion = version;
    // Files from an earlier call stay in the folder unless overwritten. Digests come from the
    // bodies given, so a test that wants a mismatch has to alter the file afterwards.
    for (const auto& [name, body] : files) {
      WriteFile(loader->StreamingAssetsPath + "/" + name, body);
      config.fileList.insert_or_assign(name, ResourceFiles::Md5Hex(body));
    }
    WriteFile(loader->VersionPath_S, config.ToFileText());
  }

  // Counts the answer as a completion so that Finish sees the task as done. After an error the
  // result stays empty, which equals neither true nor false, so the caller's comparison fails as
  // well.
  std::optional<bool> CheckNeedCopy() {
    std::optional<bool> need;
    Outcome o;
    loader->CheckNeedCopyVersion([&](bool b) { need = b; ++o.completes; }, Failed(o));
    Finish(o);
    EXPECT_TRUE(o.errors.empty()) << o.errors.front();
    return need;
  }
};

TEST_F(CopyResTest, FirstLaunchCopiesEveryFileReportingProgressBeforeEach) {
  Package(3, {{"a.ab", "A"}, {"ui/b.ab", "BB"}, {"c.ab", "CCC"}, {"lua.ab", "LUA"}});
  // The check comes before the copy, as in the start-up flow; it also leaves the packaged manifest
  // in versionConfig_S.
  ASSERT_EQ(CheckNeedCopy(), true);

  Outcome o;
  std::vector<std::map<std::string, std::string>> seen;  // what was in place at each report
  loader->CopyRes(Completed(o), [&](float f) {
    o.progress.push_back(f);
    seen.push_back(PersistentFiles());
  }, Failed(o));
  Finish(o);
  ASSERT_TRUE(o.ok()) << (o.errors.empty() ? "" : o.errors.front());
  // Four files give steps of 1/4, which floats hold exactly, so the values can be compared
  // directly.
  EXPECT_EQ(o.progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  // The last listed file is copied first, each after its report.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen[0].empty());
  EXPECT_EQ(seen[1], (std::map<std::string, std::string>{{"lua.ab", "LUA"}}));
  // The report of 1.0 comes before the last copy: three files are in place and a.ab, listed first,
  // is still to come.
  EXPECT_EQ(seen[3].size(), 3u);
  EXPECT_FALSE(seen[3].contains("a.ab"));
  EXPECT_EQ(PersistentFiles(),
            (std::map<std::string, std::string>{{"a.ab", "A"}, {"ui/b.ab", "BB"}, {"c.ab", "CCC"}, {"lua.ab", "LUA"}}));
  // Comparing the text also covers the version and the order of the entries, not just the set of
  // files.
  EXPECT_EQ(PersistentManifestText(), engine::fs::ReadText(loader->VersionPath_S));
  EXPECT_EQ(loader->versionConfig_P->resVersion, 3);
  // The persistent record is a copy: updating it leaves the packaged one alone.
  EXPECT_NE(loader->versionConfig_P, loader->versionConfig_S);
}

TEST_F(CopyResTest, TheVersionsDecideWhetherToCopy) {
  struct Case {
    const char* what;
    std::optional<int64_t> persistent;  // none: no persistent manifest
    int64_t packaged;
    bool streaming;
    bool need;
  };
  // The last case has no persistent manifest, which alone would ask for a copy as in the first
  // case; the streaming flag overrides that.
  for (const Case& c : {Case{"first launch", std::nullopt, 5, false, true},
                        Case{"equal versions", 5, 5, false, false},
                        Case{"newer package", 5, 6, false, true},
                        Case{"older package", 7, 6, false, false},
                        Case{"assets from the package", std::nullopt, 5, true, false}}) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case seeded; otherwise the last case would still find a persistent
    // manifest.
    engine::fs::DeleteTree(loader->PersistentDataPath);
    if (c.persistent) SeedPersistent(*c.persistent, {{"x.ab", "x"}});
    Package(c.packaged, {{"x.ab", "x"}});
    GameLaunch::Instance()->assetsFromStreaming = c.streaming;
    EXPECT_EQ(CheckNeedCopy(), c.need);
    // The packaged manifest is loaded even when the answer is that no copy is needed.
    EXPECT_EQ(loader->versionConfig_S->resVersion, c.packaged);
    // The flag belongs to the GameLaunch singleton, so it is put back before the next case.
    GameLaunch::Instance()->assetsFromStreaming = false;
  }
}

TEST_F(CopyResTest, AnUnreadablePersistentManifestAsksForACopy) {
  Package(2, {{"x.ab", "x"}});
  // JSON cut off after the key. It has to count as no manifest, with a warning in the log and no
  // error callback, which CheckNeedCopy would report as a failure.
  WriteFile(loader->VersionPath_P, "{\"resVersion\":");
  EXPECT_EQ(CheckNeedCopy(), true);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Warning, "is unusable"));
}

TEST_F(CopyResTest, CopyAtANewerPackageDiscardsEarlierDownloads) {
  // extra.ab is recorded locally but is not in package 6, so it shows whether the copy starts from
  // an emptied folder or merely overwrites.
  SeedPersistent(5, {{"x.ab", "old x"}, {"downloaded/extra.ab", "from the server"}});
  Package(6, {{"x.ab", "new x"}});
  ASSERT_EQ(CheckNeedCopy(), true);
  Outcome o;
  loader->CopyRes(Completed(o), Progressed(o), Failed(o));
  Finish(o);
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(PersistentFiles(), (std::map<std::string, std::string>{{"x.ab", "new x"}}));
  EXPECT_EQ(loader->versionConfig_P->resVersion, 6);
}

TEST_F(CopyResTest, AMissingOrCorruptedPackagedFileEndsTheCopyWithoutAManifest) {
  for (bool corrupt : {false, true}) {
    SCOPED_TRACE(corrupt ? "corrupted" : "missing");
    // Keeps the messages of the first round from satisfying the log check of the second.
    log().Clear();
    Package(2, {{"a.ab", "A"}, {"b.ab", "B"}});
    if (corrupt)
      WriteFile(loader->StreamingAssetsPath + "/a.ab", "not what the manifest says");
    else
      engine::fs::DeleteFile(loader->StreamingAssetsPath + "/a.ab");
    // In the second round this also shows that a failed copy is asked for again, since it left no
    // persistent manifest.
    ASSERT_EQ(CheckNeedCopy(), true);
    Outcome o;
    loader->CopyRes(Completed(o), Progressed(o), Failed(o));
    Finish(o);
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_EQ(o.completes, 0);
    EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "CopyFiles:" + o.errors[0]));
    if (corrupt) {
      // The name is looked for only in the corrupted case; the wording for a missing file is left
      // open.
      EXPECT_NE(o.errors[0].find("\"a.ab\""), std::string::npos) << o.errors[0];
    }
    EXPECT_FALSE(engine::fs::Exists(loader->VersionPath_P));
    // Files are copied from the end of the list, so b.ab may already be in place when a.ab fails.
    // That is why only a.ab is checked for absence.
    EXPECT_FALSE(PersistentFiles().contains("a.ab"));
  }
}

TEST_F(CopyResTest, DeleteDirectoryRemovesAFolderWithItsContentOnly) {
  WriteFile(persistent() + "/junk/deep/file.txt", "x");
  WriteFile(persistent() + "/keep.txt", "k");
  loader->DeleteDirectory(persistent() + "/junk");
  // This call and the next must do nothing and must not throw.
  loader->DeleteDirectory(persistent() + "/keep.txt");  // a file is no folder
  loader->DeleteDirectory(persistent() + "/never-was");
  EXPECT_FALSE(engine::fs::Exists(persistent() + "/junk"));
  EXPECT_TRUE(engine::fs::IsFile(persistent() + "/keep.txt"));
}

// SeedPersistent stands in for a finished copy: it writes the files and sets both the saved
// manifest and the loader's record in memory, so these tests go straight to the update.
class HotUpdateTest : public hottest::HotUpdateFixture {};

TEST_F(HotUpdateTest, ChangedThenVanishedThenNewWithTheManifestSavedAfterEachAndAtTheEnd) {
  // Against the server's list b.ab is unchanged, c.ab changed, a.ab vanished and d.ab is new,
  // which makes three operations.
  SeedPersistent(1, {{"a.ab", "A1"}, {"b.ab", "B1"}, {"c.ab", "C1"}});
  server.Put("b.ab", "B1");
  server.Put("c.ab", "C2");
  server.Put("d.ab", "D2");
  server.SetVersion(2);

  // Looked at before each entry and after each frame: a delete and a download that has arrived
  // already are applied in the same frame.
  std::vector<std::string> states{PersistentManifestText()};
  // Keeps a state only when it differs from the last one, so frames without progress add nothing.
  // The text includes the replayed journal, so a step counts once it is recorded there, even
  // before Version.txt is rewritten.
  auto look = [&] {
    const std::string now = PersistentManifestText();
    if (now != states.back()) states.push_back(now);
  };
  Outcome o;
  loader->HotUpdate(Completed(o), [&](float f) {
    o.progress.push_back(f);
    look();
  }, Failed(o));
  Finish(o, look);
  ASSERT_TRUE(o.ok()) << (o.errors.empty() ? "" : o.errors.front());
  EXPECT_EQ(o.progress, (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f}));
  // b.ab has the same digest on both sides and a.ab is only deleted, so neither is requested.
  EXPECT_EQ(server.Requests(), (std::vector<std::string>{"Version.txt", "c.ab", "d.ab"}));

  auto md5 = [](const char* s) { return ResourceFiles::Md5Hex(std::string(s)); };
  // Builds the expected text; entries are written in the order given, so a new file such as d.ab
  // has to be listed last.
  auto manifest = [&](int64_t version, std::vector<std::pair<std::string, std::string>> files) {
    VersionConfig config;
    config.resVersion = version;
    for (auto& [name, body] : files) config.fileList.insert_or_assign(name, md5(body.c_str()));
    return config.ToFileText();
  };
  // The version stays 1 until all three entries are recorded and moves to 2 in a step of its own.
  // If it moved earlier, an interrupted run would leave a manifest that looks up to date, and the
  // remaining files would not be fetched.
  EXPECT_EQ(states, (std::vector<std::string>{
                        manifest(1, {{"a.ab", "A1"}, {"b.ab", "B1"}, {"c.ab", "C1"}}),
                        manifest(1, {{"a.ab", "A1"}, {"b.ab", "B1"}, {"c.ab", "C2"}}),
                        manifest(1, {{"b.ab", "B1"}, {"c.ab", "C2"}}),
                        manifest(1, {{"b.ab", "B1"}, {"c.ab", "C2"}, {"d.ab", "D2"}}),
                        manifest(2, {{"b.ab", "B1"}, {"c.ab", "C2"}, {"d.ab", "D2"}}),
                    }));
  EXPECT_EQ(PersistentFiles(), (std::map<std::string, std::string>{{"b.ab", "B1"}, {"c.ab", "C2"}, {"d.ab", "D2"}}));
  EXPECT_EQ(loader->versionConfig_Server->resVersion, 2);
}

TEST_F(HotUpdateTest, NothingToDoWhenTheServerIsNotNewerOrAssetsComeFromThePackage) {
  SeedPersistent(3, {{"a.ab", "A"}});
  server.Put("a.ab", "other");
  // An older and an equal server version against the local 3: both runs must complete, although
  // the body of a.ab differs.
  for (int64_t version : {2, 3}) {
    server.SetVersion(version);
    Outcome o = HotUpdate();
    EXPECT_TRUE(o.ok());
  }
  // Version 4 would start an update, so from here on only the streaming flag holds it back. The
  // flag stays on at the end; the fixture's SetUp turns it off for the next test.
  server.SetVersion(4);
  GameLaunch::Instance()->assetsFromStreaming = true;
  EXPECT_TRUE(HotUpdate().ok());
  EXPECT_EQ(server.Hits("a.ab"), 0);
  EXPECT_EQ(PersistentFiles().at("a.ab"), "A");
  EXPECT_EQ(loader->versionConfig_P->resVersion, 3);
}

TEST_F(HotUpdateTest, AnEmptyDifferenceStillMovesTheVersion) {
  // As an update killed between recording its last file and saving the version leaves it.
  SeedPersistent(1, {{"a.ab", "A"}});
  // Same body, same digest: there is nothing to download or delete, only the version to save. If
  // that save were skipped, each later launch would find the server newer again.
  server.Put("a.ab", "A");
  server.SetVersion(2);
  ASSERT_TRUE(HotUpdate().ok());
  EXPECT_EQ(VersionConfig::Parse(PersistentManifestText()).resVersion, 2);
}

TEST_F(HotUpdateTest, AFailedDownloadKeepsTheOldFileAndARerunFetchesOnlyWhatRemains) {
  SeedPersistent(1, {{"a.ab", "A1"}, {"b.ab", "B1"}, {"c.ab", "C1"}});
  for (const char* name : {"a.ab", "b.ab", "c.ab"}) server.Put(name, std::string(name) + " v2");
  // Local and server list the same three names with different bodies, so the first run has three
  // downloads to do.
  server.SetVersion(2);
  // The stack yields c, b, a: the second download (b) fails once.
  auto failures = std::make_shared<std::atomic<int>>(1);
  // fetch_sub returns the value before the subtraction: the first request for b.ab sees 1 and
  // fails, the next sees 0 and is served. Other names do not touch the counter. The lambda shares
  // ownership of it because the server, a fixture member, outlives the test body.
  server.SetFaults([failures](const std::string& name, int) {
    return name == "b.ab" && failures->fetch_sub(1) > 0 ? Fault::Status500 : Fault::None;
  });
  Outcome first = HotUpdate();
  ASSERT_EQ(first.errors.size(), 1u);
  EXPECT_EQ(first.errors[0], "HTTP/1.1 500 Internal Server Error");
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "DoOperationBundles:HTTP/1.1 500 Internal Server Error"));
  EXPECT_EQ(first.completes, 0);
  // c.ab was applied before the failure and is kept; a.ab came after b.ab in the stack and was
  // never reached.
  EXPECT_EQ(PersistentFiles(),
            (std::map<std::string, std::string>{{"a.ab", "A1"}, {"b.ab", "B1"}, {"c.ab", "c.ab v2"}}));
  VersionConfig after = VersionConfig::Parse(PersistentManifestText());
  // With the version still 1 the server stays newer, which is what makes the rerun start at all.
  EXPECT_EQ(after.resVersion, 1);
  EXPECT_EQ(after.fileList.at("b.ab"), ResourceFiles::Md5Hex(std::string("B1")));  // still what is in place
  EXPECT_EQ(after.fileList.at("c.ab"), ResourceFiles::Md5Hex(std::string("c.ab v2")));

  // Drops the first run's requests so that the list below belongs to the rerun alone.
  server.ClearRequests();
  ASSERT_TRUE(HotUpdate().ok());
  // c.ab is missing here because its new digest was recorded in the first run.
  EXPECT_EQ(server.Requests(), (std::vector<std::string>{"Version.txt", "b.ab", "a.ab"}));
  EXPECT_EQ(PersistentFiles(),
            (std::map<std::string, std::string>{{"a.ab", "a.ab v2"}, {"b.ab", "b.ab v2"}, {"c.ab", "c.ab v2"}}));
  // The texts can be compared whole because both sides list a, b, c in that order, and updating an
  // entry keeps its place.
  EXPECT_EQ(PersistentManifestText(), server.Manifest().ToFileText());
}

TEST_F(HotUpdateTest, ABodyThatDoesNotMatchItsDigestIsRejectedAndFetchedAgainNextTime) {
  SeedPersistent(1, {{"a.ab", "A1"}});
  server.Put("a.ab", "A2");
  // The manifest now promises the digest of another text while the body served is still "A2", as
  // with a download damaged on the way.
  server.SetListedDigest("a.ab", ResourceFiles::Md5Hex(std::string("what the server meant")));
  server.SetVersion(2);
  Outcome bad = HotUpdate();
  ASSERT_EQ(bad.errors.size(), 1u);
  EXPECT_NE(bad.errors[0].find("\"a.ab\""), std::string::npos) << bad.errors[0];
  // The old file and its old digest stay together, so the next run sees a difference and fetches
  // the file again.
  EXPECT_EQ(PersistentFiles().at("a.ab"), "A1");
  EXPECT_EQ(VersionConfig::Parse(PersistentManifestText()).fileList.at("a.ab"), ResourceFiles::Md5Hex(std::string("A1")));

  // Upper-case hex is the same digest.
  std::string upper = ResourceFiles::Md5Hex(std::string("A2"));
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  server.SetListedDigest("a.ab", upper);
  ASSERT_TRUE(HotUpdate().ok());
  EXPECT_EQ(PersistentFiles().at("a.ab"), "A2");
  // The digest is recorded as the manifest gives it.
  EXPECT_EQ(loader->versionConfig_P->fileList.at("a.ab"), upper);
  // One request for the rejected body and one for the accepted one.
  EXPECT_EQ(server.Hits("a.ab"), 2);
}

TEST_F(HotUpdateTest, WithTheCheckOffDigestsAreOnlyRecorded) {
  // This is a global setting; the fixture's TearDown turns the check back on.
  ResourceFiles::SetVerifyMD5(false);
  SeedPersistent(1, {});
  server.Put("a.ab", "A2");
  // This text cannot equal an MD5 in hex, so the update can complete only if the comparison is
  // skipped.
  server.SetListedDigest("a.ab", "no digest here");
  server.SetVersion(2);
  ASSERT_TRUE(HotUpdate().ok());
  EXPECT_EQ(PersistentFiles().at("a.ab"), "A2");
  EXPECT_EQ(loader->versionConfig_P->fileList.at("a.ab"), "no digest here");
}

TEST_F(HotUpdateTest, UnsafeNamesAreRejectedWithNothingWrittenOrDeletedForThem) {
  // The parent of the persistent folder is where "../x" and "a/../../x" would both end up.
  const std::string outside = engine::fs::Parent(loader->PersistentDataPath);
  // One name for each kind to reject: climbing out at the start or in the middle, an absolute
  // path, a backslash, a drive prefix and a trailing slash.
  for (const char* name : {"../x", "/etc/x", "a/../../x", "a\\x", "C:x", "dir/"}) {
    SCOPED_TRACE(name);
    // Puts the version back to 1 in each round, so that the served version 2 starts an update.
    SeedPersistent(1, {{"keep.ab", "K"}});
    VersionConfig served;
    served.resVersion = 2;
    served.fileList.insert_or_assign("keep.ab", ResourceFiles::Md5Hex(std::string("K")));
    // The digest is no valid one either; checking below that the error speaks of the file name
    // shows the name was the reason for the refusal.
    served.fileList.insert_or_assign(name, "00");
    server.SetManifestText(served.ToFileText());
    Outcome o = HotUpdate();
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_NE(o.errors[0].find("the file name"), std::string::npos) << o.errors[0];
    EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "DoOperationBundles:" + o.errors[0]));
    EXPECT_FALSE(engine::fs::Exists(outside + "/x"));
    // A name taken literally, such as "C:x", would create a file inside the folder; the whole
    // listing is compared to catch that.
    EXPECT_EQ(PersistentFiles(), (std::map<std::string, std::string>{{"keep.ab", "K"}}));
    EXPECT_EQ(VersionConfig::Parse(PersistentManifestText()).resVersion, 1);
  }
  // A name in the local manifest is checked before it is deleted, too.
  SeedPersistent(1, {{"keep.ab", "K"}});
  WriteFile(outside + "/victim", "v");
  // Added to the record in memory only. The name is not on the server, so the update would treat
  // it as vanished and delete it, reaching the file outside the folder.
  loader->versionConfig_P->fileList.insert_or_assign("../victim", "00");
  // Drops the fixed manifest text, so the server again lists the files put there.
  server.SetManifestText(std::nullopt);
  server.Put("keep.ab", "K");
  server.SetVersion(2);
  Outcome o = HotUpdate();
  ASSERT_EQ(o.errors.size(), 1u);
  // The refusal must come before the delete; an error reported afterwards would not bring the file
  // back.
  EXPECT_TRUE(engine::fs::IsFile(outside + "/victim"));
}

TEST_F(HotUpdateTest, AFailedWriteIsReportedAndNotRecorded) {
  SeedPersistent(1, {{"a.ab", "A1"}});
  server.Put("a.ab", "A2");
  server.SetVersion(2);
  // Set only after seeding, whose own writes must succeed, and cleared before the checks. TearDown
  // clears it too.
  engine::fs::SetAtomicReplaceFailAfter(1);
  Outcome o = HotUpdate();
  engine::fs::SetAtomicReplaceFailAfter(std::nullopt);
  ASSERT_EQ(o.errors.size(), 1u);
  EXPECT_NE(o.errors[0].find("a.ab"), std::string::npos) << o.errors[0];
  EXPECT_EQ(PersistentFiles().at("a.ab"), "A1");
  // Recording the new digest over the old content would make the next run take a.ab for up to date
  // and never replace it.
  EXPECT_EQ(VersionConfig::Parse(PersistentManifestText()).fileList.at("a.ab"), ResourceFiles::Md5Hex(std::string("A1")));
}

TEST_F(HotUpdateTest, AnUnreachableServerManifestChangesNothing) {
  SeedPersistent(1, {{"a.ab", "A1"}});
  const std::string before = PersistentManifestText();
  // A path with no manifest, so the run fails on its first request, before there is anything to
  // compare. SetUp sets the address again for the next test.
  loader->ServerResPath = server.Base() + "missing/";
  Outcome o = HotUpdate();
  ASSERT_EQ(o.errors.size(), 1u);
  EXPECT_EQ(o.errors[0], "HTTP/1.1 404 Not Found");
  // The whole text is compared, so neither the version nor an entry may have changed.
  EXPECT_EQ(PersistentManifestText(), before);
}

TEST_F(HotUpdateTest, StaleTemporaryFilesOfAKilledRunAreRemoved) {
  SeedPersistent(1, {{"a.ab", "A1"}});
  // Leftovers as an interrupted write leaves them: beside a listed file, in a subfolder, and
  // beside the manifest.
  WriteFile(loader->PersistentDataPath + "/.a.ab.tmp-4242-0", "half");
  WriteFile(loader->PersistentDataPath + "/ui/.b.ab.tmp-4242-7", "half");
  WriteFile(loader->PersistentDataPath + "/.Version.txt.tmp-4242-1", "{");
  server.Put("a.ab", "A2");
  server.SetVersion(2);
  ASSERT_TRUE(HotUpdate().ok());
  // The listing leaves out Version.txt by its exact name only, so a leftover of the manifest would
  // show up here too.
  EXPECT_EQ(PersistentFiles(), (std::map<std::string, std::string>{{"a.ab", "A2"}}));
  // Killed after its last save: nothing is left to apply, the leftovers still go.
  WriteFile(loader->PersistentDataPath + "/.Version.txt.spare", "{");
  WriteFile(loader->PersistentDataPath + "/.a.ab.tmp-4242-9", "half");
  // Local and server are both at version 2 now, so this run has no update to apply and still has
  // to clean up.
  ASSERT_TRUE(HotUpdate().ok());
  EXPECT_EQ(PersistentFiles(), (std::map<std::string, std::string>{{"a.ab", "A2"}}));
}

}  // namespace
}  // namespace vantaro
