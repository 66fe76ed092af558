// The checks in front of every resource write: safe names, digests, URLs, stale temporaries; and
// the manifest text the per-file saves write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/ResourceFiles.h"
#include "core/VersionConfig.h"
#include "engine/asset/Packer.h"
#include "engine/io/Files.h"
#include "engine/json/Json.h"
#include "tests/support/TempDir.h"

namespace vantaro {
namespace {

// UnsafeName gives nullopt for a usable name and otherwise a text with the reason. Dots are judged
// by whole segment: "a../b...ab" passes because neither segment is exactly "..".
TEST(ResourceFiles, UnsafeNamesAreRefusedAndOrdinaryOnesPass) {
  testsupport::TempDir folder;
  for (const char* name : {"a.ab", "ui/main.ab", "deep/er/x.ab", "lua.ab", "Android", "a b/c.ab", "skin..v2.ab",
                           "..a.ab", "a../b...ab", "x/..."})
    EXPECT_EQ(ResourceFiles::UnsafeName(name, folder.path()), std::nullopt) << name;
  // These are std::string because of the embedded zero: with its length of 3 given, "a\0b" arrives
  // whole, while a C string would end after "a" and pass as an ordinary name.
  for (std::string name : {std::string(""), std::string("../x"), std::string("a/../../x"), std::string("/etc/x"),
                           std::string("a\\x"), std::string("C:x"), std::string("c:/x"), std::string("dir/"),
                           std::string("a\0b", 3), std::string(".."), std::string("a/.."), std::string("./a.ab"),
                           std::string("a//b.ab")})
    EXPECT_NE(ResourceFiles::UnsafeName(name, folder.path()), std::nullopt) << name;
  // The path would resolve to b.ab inside the folder, yet it is refused: the segment itself
  // counts, not where the path ends up.
  EXPECT_EQ(ResourceFiles::UnsafeName("a/../b.ab", folder.path()), "the file name \"a/../b.ab\" holds a \"..\" segment");
  // A link inside the folder that leads out of it.
  testsupport::TempDir outside;
  ASSERT_EQ(::symlink(outside.path().c_str(), (folder.path() + "/link").c_str()), 0);
  // Both segments look ordinary, so this name can be refused only by looking at what is on the
  // disk under the folder.
  EXPECT_NE(ResourceFiles::UnsafeName("link/x.ab", folder.path()), std::nullopt);
}

// Whatever name `vantaro pack` gives a bundle, the copy and the updates take, and what it refuses
// they refuse.
TEST(ResourceFiles, ThePackerAndTheCopyFollowOneNameRule) {
  testsupport::TempDir folder;
  for (const char* name : {"skin..v2", "ui/main", "..a", "a..", "./a", "a//b", "a/../b", "x/..", "c:x"}) {
    SCOPED_TRACE(name);
    // Fresh folders for each name keep a bundle packed in an earlier round from satisfying the
    // file check below.
    testsupport::TempDir src, out;
    engine::fs::CreateDirectories(src.path() + "/bundles/b");
    engine::fs::WriteText(src.path() + "/bundles/b/bundle.json", std::string(R"({"name":")") + name + "\"}");
    engine::fs::WriteText(src.path() + "/bundles/b/t.txt", "t");
    const engine::PackReport report = engine::PackBundles(src.path(), out.path());
    // The rule is applied to the name with its ending. "x/.." becomes "x/...ab", which has no ".."
    // segment, while "a/../b" still has one once ".ab" is added.
    const std::string packed = std::string(name) + ".ab";
    EXPECT_EQ(report.ok, !ResourceFiles::UnsafeName(packed, folder.path()).has_value()) << report.error;
    if (report.ok) {
      EXPECT_TRUE(engine::fs::IsFile(out.path() + "/" + packed));
    }
  }
}

TEST(ResourceFiles, DigestsCompareCaseInsensitivelyAndTheCheckCanBeSwitchedOff) {
  const std::string body = "some bundle";
  const std::string digest = ResourceFiles::Md5Hex(body);
  EXPECT_EQ(ResourceFiles::Md5Hex(std::string("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(ResourceFiles::Md5Hex(std::string()), "d41d8cd98f00b204e9800998ecf8427e");
  std::string upper = digest;
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF, and char may be signed.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ResourceFiles::DigestMismatch("a.ab", body, digest), std::nullopt);
  EXPECT_EQ(ResourceFiles::DigestMismatch("a.ab", body, upper), std::nullopt);
  // The wrong digests are an empty one, one of 31 characters, and one of full length whose first
  // character is not hexadecimal. An empty digest counts as a mismatch, not as "nothing to check".
  for (const std::string& wrong : {std::string(""), digest.substr(1), "x" + digest.substr(1)}) {
    auto error = ResourceFiles::DigestMismatch("a.ab", body, wrong);
    ASSERT_NE(error, std::nullopt) << wrong;
    EXPECT_NE(error->find("\"a.ab\""), std::string::npos) << *error;
  }
  ResourceFiles::SetVerifyMD5(false);
  EXPECT_EQ(ResourceFiles::DigestMismatch("a.ab", body, "whatever"), std::nullopt);
  // The switch is static, so it has to be set back or later tests in the same process would run
  // without digest checks. The expectation above does not end the test on failure, so this line is
  // still reached.
  ResourceFiles::SetVerifyMD5(true);
}

TEST(ResourceFiles, FileUrlsEncodeWhatAUrlCannotCarry) {
  EXPECT_EQ(ResourceFiles::FileUrl("http://h/res/", "ui/main.ab"), "http://h/res/ui/main.ab");
  // Left as they are, "#" would start the fragment and "?" the query, and the server would be
  // asked for a different path. The "/" between folders stays, as the case above shows.
  EXPECT_EQ(ResourceFiles::FileUrl("http://h/res/", "a b#1?.ab"), "http://h/res/a%20b%231%3F.ab");
  // Encoding works on the UTF-8 bytes, so this one character becomes three escapes.
  EXPECT_EQ(ResourceFiles::FileUrl("http://h/", "卫"), "http://h/%E5%8D%AB");
}

TEST(ResourceFiles, StaleTemporariesAreRemovedAndNothingElse) {
  testsupport::TempDir folder;
  // Near misses of the temporary pattern: ".a.ab.tmp-x-1" has a letter where the first number
  // belongs, and "sub/.b.tmp-12" lacks the second number. Being hidden is not enough to be removed
  // either.
  const std::vector<std::string> kept{"a.ab", ".hidden", ".a.ab.tmp-x-1", "sub/.b.tmp-12", "sub/b.ab"};
  const std::vector<std::string> stale{".a.ab.tmp-12-0", "sub/.Version.txt.tmp-99-3"};
  // The test does not create "sub" itself; it relies on AtomicReplace to make the missing folder.
  for (const auto& name : kept) engine::fs::AtomicReplace(folder.path() + "/" + name, "x");
  for (const auto& name : stale) engine::fs::AtomicReplace(folder.path() + "/" + name, "x");
  // The result counts the files removed, including the one in the subfolder.
  EXPECT_EQ(ResourceFiles::RemoveStaleTemporaries(folder.path()), stale.size());
  for (const auto& name : kept) EXPECT_TRUE(engine::fs::IsFile(folder.path() + "/" + name)) << name;
  for (const auto& name : stale) EXPECT_FALSE(engine::fs::Exists(folder.path() + "/" + name)) << name;
}

TEST(ResourceFiles, DropSpareRemovesTheSpareNamesOfAnEarlierVersion) {
  testsupport::TempDir folder;
  const std::string path = folder.path() + "/Version.txt";
  for (const char* name : {"Version.txt", ".Version.txt.spare", ".Version.txt.previous", ".Other.txt.spare"})
    engine::fs::AtomicReplace(folder.path() + "/" + name, "x");
  ResourceFiles::DropSpare(path);
  // The comparison covers the whole listing, dot files included, so it also shows that the
  // manifest and another file's spare are untouched.
  EXPECT_EQ(engine::fs::List(folder.path()), (std::vector<std::string>{".Other.txt.spare", "Version.txt"}));
  ResourceFiles::DropSpare(path);  // nothing left to drop
}

// The manifest's own writer gives exactly what the JSON writer gives, escaping or not.
TEST(ResourceFiles, ManifestTextIsTheJsonWritersText) {
  struct Case {
    int64_t version;
    std::vector<std::pair<std::string, std::string>> files;
  };
  // The cases cover an empty list, a negative and the largest version, an empty digest, non-ASCII
  // names, a quote and a backslash, a control character, and a byte that is not valid UTF-8.
  // INT64_MAX would lose its exact value if it passed through a double.
  for (const Case& c : {Case{0, {}}, Case{-3, {{"a.ab", "00ff"}}}, Case{INT64_MAX, {{"ui/a.ab", ""}, {"b", "B"}}},
                        Case{2, {{"卫星.ab", "1"}}}, Case{2, {{"a\"b", "1"}, {"c", "\\"}}},
                        Case{2, {{"tab\there", "x"}, {"ok", "y"}}}, Case{2, {{"bad\xff", "x"}}}}) {
    VersionConfig config;
    config.resVersion = c.version;
    for (const auto& [name, digest] : c.files) config.fileList.insert_or_assign(name, digest);
    // ToFileText ends the text with one line break that the JSON writer does not add.
    EXPECT_EQ(config.ToFileText(), engine::json::Write(config) + "\n");
  }
}

}  // namespace
}  // namespace vantaro
