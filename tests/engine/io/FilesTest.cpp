/*
 * Checks the stored base paths, the path helpers and the file functions by doing real disk work
 * and looking at what remains. Tests that touch the disk each work in a TempDir of their own, so a
 * full folder listing can prove that no temporary file was left. Two ways of breaking a replace
 * are used: a fail-after setting that makes it throw, and a forked child that a signal kills in
 * mid-write. The fail-after setting, the base paths and the umask belong to the whole process, so
 * tests that change them put them back.
 */
#include "engine/io/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "tests/support/TempDir.h"

namespace fs = engine::fs;
using engine::IoError;
using engine::Paths;

namespace {

// Resets the fail-after seam however the test ends.
struct FailAfter {
  explicit FailAfter(size_t bytes) { fs::SetAtomicReplaceFailAfter(bytes); }
  // Clears the setting instead of restoring an earlier one, so two of these must not be nested.
  ~FailAfter() { fs::SetAtomicReplaceFailAfter(std::nullopt); }
};

}  // namespace

TEST(Paths, EmptyUntilSetAndKeptWithoutTrailingSlash) {
  // Holds only if nothing earlier in the process has set the paths, which is why the test empties
  // them again at its end.
  EXPECT_EQ(Paths::packaged(), "");
  EXPECT_EQ(Paths::persistent(), "");
  Paths::SetPackaged("/data/app/assets/");
  Paths::SetPersistent("/data/user/files");
  EXPECT_EQ(Paths::packaged(), "/data/app/assets");
  EXPECT_EQ(Paths::persistent(), "/data/user/files");
  Paths::SetPackaged("");
  Paths::SetPersistent("");
  EXPECT_EQ(Paths::persistent(), "");
}

TEST(Files, WriteAndReadRoundTrip) {
  testsupport::TempDir dir;
  // The explicit length keeps the zero bytes; without it the string would end at the first one and
  // be empty. The \r\n pair would show any line-end translation.
  const std::string binary("\x00\x01\xff\r\n\x00z", 7);
  fs::WriteBytes(dir / "data.bin", binary.data(), binary.size());
  auto bytes = fs::ReadBytes(dir / "data.bin");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);
  EXPECT_EQ(fs::FileSize(dir / "data.bin"), 7u);

  fs::WriteText(dir / "版本.txt", "resVersion=1.0.2\n");
  EXPECT_EQ(fs::ReadText(dir / "版本.txt"), "resVersion=1.0.2\n");
  fs::WriteText(dir / "版本.txt", "short");  // truncates
  EXPECT_EQ(fs::ReadText(dir / "版本.txt"), "short");

  fs::WriteText(dir / "empty", "");
  EXPECT_EQ(fs::ReadText(dir / "empty"), "");
}

TEST(Files, MissingOrUnreadableThingsAreReportedNotInvented) {
  testsupport::TempDir dir;
  EXPECT_FALSE(fs::ReadBytes(dir / "missing"));
  // On Linux a folder can be opened for reading, so a successful open alone does not prove there
  // is a file.
  EXPECT_FALSE(fs::ReadText(dir.path()));  // a folder is no file
  EXPECT_FALSE(fs::FileSize(dir.path()));
  // WriteText does not make missing parent folders, whereas AtomicReplace does.
  EXPECT_THROW(fs::WriteText(dir / "no/such/folder/file", "x"), IoError);
  EXPECT_FALSE(fs::Exists(dir / "missing"));

  fs::WriteText(dir / "file", "x");
  EXPECT_TRUE(fs::Exists(dir / "file"));
  EXPECT_TRUE(fs::IsFile(dir / "file"));
  EXPECT_FALSE(fs::IsDirectory(dir / "file"));
  EXPECT_TRUE(fs::IsDirectory(dir.path()));
  EXPECT_FALSE(fs::IsFile(dir.path()));
  // A folder cannot be made where a file is.
  EXPECT_THROW(fs::CreateDirectories(dir / "file/sub"), IoError);
  // An existing path counts as success only if it is a folder.
  EXPECT_THROW(fs::CreateDirectories(dir / "file"), IoError);
}

TEST(Files, DeleteTreeRemovesEverythingBelowAndIgnoresMissing) {
  testsupport::TempDir dir;
  fs::CreateDirectories(dir / "RES/Android/sub");
  fs::WriteText(dir / "RES/Android/a.ab", "a");
  fs::WriteText(dir / "RES/Android/sub/b.ab", "b");
  fs::WriteText(dir / "keep.txt", "k");

  fs::DeleteTree(dir / "RES");
  EXPECT_FALSE(fs::Exists(dir / "RES"));
  EXPECT_TRUE(fs::Exists(dir / "keep.txt"));
  EXPECT_NO_THROW(fs::DeleteTree(dir / "RES"));

  fs::DeleteTree(dir / "keep.txt");  // a single file too
  EXPECT_FALSE(fs::Exists(dir / "keep.txt"));
}

TEST(Files, DeleteFileOnlyDeletesFiles) {
  testsupport::TempDir dir;
  fs::CreateDirectories(dir / "folder");
  fs::WriteText(dir / "file", "x");
  EXPECT_TRUE(fs::DeleteFile(dir / "file"));
  EXPECT_FALSE(fs::Exists(dir / "file"));
  EXPECT_FALSE(fs::DeleteFile(dir / "file"));
  // Even an empty folder is refused, with false and not an exception.
  EXPECT_FALSE(fs::DeleteFile(dir / "folder"));
  EXPECT_TRUE(fs::IsDirectory(dir / "folder"));
}

TEST(Files, ListGivesSortedNamesOfFilesAndFolders) {
  testsupport::TempDir dir;
  for (const char* name : {"b.ab", "a.ab", "Version.txt", "c"}) fs::WriteText(dir / name, "");
  fs::CreateDirectories(dir / "lua");
  // The order is by byte value, so the capital V sorts before a, and files and folders are mixed.
  // Listing a missing path or a file gives an empty result, not an error.
  EXPECT_EQ(fs::List(dir.path()),
            (std::vector<std::string>{"Version.txt", "a.ab", "b.ab", "c", "lua"}));
  EXPECT_TRUE(fs::List(dir / "missing").empty());
  EXPECT_TRUE(fs::List(dir / "c").empty());
}

TEST(Files, RenameMovesAndReplaces) {
  testsupport::TempDir dir;
  fs::WriteText(dir / "a", "new");
  fs::WriteText(dir / "b", "old");
  fs::Rename(dir / "a", dir / "b");
  EXPECT_FALSE(fs::Exists(dir / "a"));
  EXPECT_EQ(fs::ReadText(dir / "b"), "new");
  // The first rename moved "a" away, so the source is missing now.
  EXPECT_THROW(fs::Rename(dir / "a", dir / "c"), IoError);
}

TEST(Files, ParentAndJoin) {
  struct Case {
    std::string path, parent;
  };
  // Trailing and doubled slashes do not count as empty parts: "a/b/" gives "a", not "a/b". The
  // root keeps its slash, and a bare name has an empty parent.
  for (const Case& c : std::vector<Case>{{"a/b/c", "a/b"},
                                         {"/data/files/Version.txt", "/data/files"},
                                         {"/c", "/"},
                                         {"c", ""},
                                         {"a/b/", "a"},
                                         {"a//b", "a"}}) {
    EXPECT_EQ(fs::Parent(c.path), c.parent) << c.path;
  }
  struct JoinCase {
    std::string a, b, joined;
  };
  // One slash ends up between the parts whichever side brings it. An empty side adds none, so ""
  // with "RES" stays relative.
  for (const JoinCase& c : std::vector<JoinCase>{{"/data", "RES", "/data/RES"},
                                                 {"/data/", "RES", "/data/RES"},
                                                 {"/data", "/RES/Android", "/data/RES/Android"},
                                                 {"", "RES", "RES"},
                                                 {"/data", "", "/data"},
                                                 {"/", "RES", "/RES"}}) {
    EXPECT_EQ(fs::Join(c.a, c.b), c.joined) << c.a << " + " << c.b;
  }
}

TEST(AtomicReplace, CreatesFolderAndReplacesWithoutLeavingTemporaries) {
  testsupport::TempDir dir;
  std::string path = dir / "RES/Android/Version.txt";
  fs::AtomicReplace(path, std::string_view("v1"));
  EXPECT_EQ(fs::ReadText(path), "v1");
  fs::AtomicReplace(path, std::string_view("version two, longer"));
  EXPECT_EQ(fs::ReadText(path), "version two, longer");
  const std::string bytes("\x00\x02", 2);
  fs::AtomicReplace(path, bytes.data(), bytes.size());
  EXPECT_EQ(fs::ReadText(path), bytes);
  // List also returns names starting with a dot, as the temporaries do, so one entry means none is
  // left.
  EXPECT_EQ(fs::List(dir / "RES/Android"), std::vector<std::string>{"Version.txt"});
}

TEST(AtomicReplace, NewFileGetsOrdinaryPermissions) {
  testsupport::TempDir dir;
  // The umask decides the result: 0666 without the 022 bits is 0644. A temporary created with mode
  // 0600 and renamed into place unchanged would fail here.
  mode_t old = umask(022);
  fs::AtomicReplace(dir / "prefs.json", std::string_view("{}"));
  umask(old);
  struct stat st;
  ASSERT_EQ(stat((dir / "prefs.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(AtomicReplace, FailedWriteLeavesOldFileIntactAndNoTemporary) {
  testsupport::TempDir dir;
  std::string path = dir / "Version.txt";
  fs::AtomicReplace(path, std::string_view("old manifest"));
  const std::string replacement(10000, 'n');

  // Fails before the first byte, part-way, and once all 10000 bytes are written but the new file
  // has not yet taken the old one's place.
  for (size_t failAfter : {size_t(0), size_t(4096), replacement.size()}) {
    FailAfter seam(failAfter);
    EXPECT_THROW(fs::AtomicReplace(path, std::string_view(replacement)), IoError) << failAfter;
    EXPECT_EQ(fs::ReadText(path), "old manifest") << failAfter;
    EXPECT_EQ(fs::List(dir.path()), std::vector<std::string>{"Version.txt"}) << failAfter;
  }
  // A failed first write leaves nothing at all.
  {
    FailAfter seam(1);
    EXPECT_THROW(fs::AtomicReplace(dir / "new.txt", std::string_view("abc")), IoError);
  }
  EXPECT_FALSE(fs::Exists(dir / "new.txt"));
  EXPECT_EQ(fs::List(dir.path()), std::vector<std::string>{"Version.txt"});

  // With the seam reset the same replacement goes through.
  fs::AtomicReplace(path, std::string_view(replacement));
  EXPECT_EQ(fs::ReadText(path), replacement);
}

// Runs a replace in a child process that is killed part-way through writing its temporary file
// (by the file size limit's signal), as a crash or a kill would.
void ReplaceAndDieHalfWay(const std::string& path, const std::string& text) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGXFSZ dumps core by default; a zero limit keeps the child from leaving a core file.
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    // The text must be longer than 16 bytes, or the child exits normally and the parent's signal
    // check fails.
    rlimit small{16, 16};
    setrlimit(RLIMIT_FSIZE, &small);
    fs::AtomicReplace(path, std::string_view(text));
    _exit(0);  // not reached: the write past 16 bytes kills the child
  }
  int status = 0;
  // Waiting also reaps the child, so its process id no longer counts as alive at the next replace.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
}

TEST(AtomicReplace, TemporariesOfKilledReplacesGoAtTheNextReplace) {
  testsupport::TempDir dir;
  const std::string path = dir / "Version.txt";
  fs::AtomicReplace(path, std::string_view("kept"));
  // Each killed replace removes the strays of the ones before it: one is left, not five.
  for (int i = 0; i < 5; ++i) ReplaceAndDieHalfWay(path, std::string(1000, 'x'));
  // Version.txt and the temporary of the fifth child, which no later replace has cleared yet.
  EXPECT_EQ(fs::List(dir.path()).size(), 2u);
  EXPECT_EQ(fs::ReadText(path), "kept");

  // Temporaries of a live process (this one, another thread may be writing) and of other files stay.
  const std::string own = dir / (".Version.txt.tmp-" + std::to_string(getpid()) + "-99");
  // The parent process is still running, so its id stands for another live writer.
  const std::string live = dir / (".Version.txt.tmp-" + std::to_string(getppid()) + "-0");
  // No Linux process has an id this high, so only the different file name protects this one.
  const std::string other = dir / ".prefs.json.tmp-999999999-0";
  for (const std::string& p : {own, live, other}) fs::WriteText(p, "?");

  // Also removes the fifth child's temporary, which is why it is absent from the expected list.
  fs::AtomicReplace(path, std::string_view("new"));
  EXPECT_EQ(fs::ReadText(path), "new");
  std::vector<std::string> left{own.substr(dir.path().size() + 1), live.substr(dir.path().size() + 1),
                                other.substr(dir.path().size() + 1), "Version.txt"};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(fs::List(dir.path()), left);
}

TEST(AtomicReplace, FailingRenameCleansUp) {
  testsupport::TempDir dir;
  fs::CreateDirectories(dir / "target/inside");  // a non-empty folder cannot be replaced by a file
  EXPECT_THROW(fs::AtomicReplace(dir / "target", std::string_view("x")), IoError);
  EXPECT_TRUE(fs::IsDirectory(dir / "target/inside"));
  // The temporary must be gone although the failure came at the rename, after the writing.
  EXPECT_EQ(fs::List(dir.path()), std::vector<std::string>{"target"});
}

TEST(ReplaceBatch, ReplacesAtOnceWaitsForTheDiskOnceAndFailsLikeAtomicReplace) {
  testsupport::TempDir dir;
  fs::AtomicReplace(dir / "a/old.ab", std::string_view("old"));
  {
    fs::ReplaceBatch batch;
    batch.Replace(dir / "a/old.ab", std::string_view("new"));
    batch.Replace(dir / "b/c/fresh.ab", std::string_view("fresh"));  // folders made as needed
    // Each replace is in place at once, before the batch waits for the disk.
    EXPECT_EQ(fs::ReadText(dir / "a/old.ab"), "new");
    EXPECT_EQ(fs::ReadText(dir / "b/c/fresh.ab"), "fresh");
    EXPECT_EQ(batch.files(), 2u);
    // Three bytes of "new" plus five of "fresh"; both counters start again from zero after Sync.
    EXPECT_EQ(batch.bytes(), 8u);
    EXPECT_TRUE(batch.Remove(dir / "b/c/fresh.ab"));
    EXPECT_FALSE(batch.Remove(dir / "b/c/fresh.ab"));
    EXPECT_FALSE(batch.Remove(dir / "b"));  // never a folder
    batch.Sync();
    EXPECT_EQ(batch.files(), 0u);
    EXPECT_EQ(batch.bytes(), 0u);
    {
      // Stops after 2 of the 5 bytes of "newer"; the batch stays usable, as the next replace
      // shows.
      FailAfter seam(2);
      EXPECT_THROW(batch.Replace(dir / "a/old.ab", std::string_view("newer")), IoError);
    }
    EXPECT_EQ(fs::ReadText(dir / "a/old.ab"), "new");
    batch.Replace(dir / "a/second.ab", std::string_view("2"));
  }  // closed without waiting: still in place for this and every other process
  EXPECT_EQ(fs::ReadText(dir / "a/second.ab"), "2");
  EXPECT_EQ(fs::List(dir / "a"), (std::vector<std::string>{"old.ab", "second.ab"}));
  // Remove took the file but left the folders made for it.
  EXPECT_EQ(fs::List(dir / "b/c"), std::vector<std::string>{});
}

TEST(AtomicReplace, ConcurrentWritersLeaveOneWholeVersion) {
  testsupport::TempDir dir;
  std::string path = dir / "state.json";
  std::vector<std::string> versions;
  // Each version repeats one letter 50000 times, so a mixed or shortened file matches none of
  // them.
  for (char c : std::string("abcdef")) versions.emplace_back(50000, c);
  std::vector<std::thread> threads;
  // The threads hold references into the vector, so it must be complete before the first one
  // starts and outlive the joins.
  for (const auto& v : versions)
    threads.emplace_back([&path, &v] {
      for (int i = 0; i < 5; ++i) fs::AtomicReplace(path, std::string_view(v));
    });
  for (auto& t : threads) t.join();
  auto text = fs::ReadText(path);
  ASSERT_TRUE(text);
  EXPECT_NE(std::find(versions.begin(), versions.end(), *text), versions.end());
  EXPECT_EQ(fs::List(dir.path()), std::vector<std::string>{"state.json"});
}
