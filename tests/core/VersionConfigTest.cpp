// Version manifests: the difference between two of them, the entry operations and the file text.
#include "core/VersionConfig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/Value.h"

namespace vantaro {

// Readable failure messages (internal linkage: other test files may print it their own way).
static void PrintTo(const DownLoadFileInfo& info, std::ostream* os) {
  *os << "(" << info.fileName << ", " << info.fileMD5 << ", " << info.fileOperation << ")";
}

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// AddFile() throws on a name that is already present, so the names in one list must differ.
VersionConfig Manifest(int64_t version, const Entries& files) {
  VersionConfig config;
  config.resVersion = version;
  for (const auto& [name, digest] : files) config.AddFile(name, digest);
  return config;
}

// Lists the entries in the manifest's own order, so comparing two results also compares the order
// and not just the contents.
Entries EntriesOf(const VersionConfig& config) {
  Entries entries;
  for (const auto& [name, digest] : config.fileList) entries.emplace_back(name, digest);
  return entries;
}

// The stack's entries in the order they are taken from it.
std::vector<DownLoadFileInfo> Popped(std::stack<DownLoadFileInfo> stack) {
  // The stack comes in by value, so emptying it here leaves the caller's untouched.
  std::vector<DownLoadFileInfo> popped;
  for (; !stack.empty(); stack.pop()) popped.push_back(stack.top());
  return popped;
}

constexpr int32_t kDel = DownLoadFileInfo::kDelete, kUpd = DownLoadFileInfo::kUpdate, kAdd = DownLoadFileInfo::kAdd;

TEST(VersionConfigTest, CompareVersionYieldsChangedThenDeletedThenAddedEachLastFirst) {
  struct Case {
    const char* what;
    Entries local, newer;
    std::vector<DownLoadFileInfo> expected;
  };
  // The expected lists are in the order of taking from the stack, the reverse of pushing. In the
  // first case b is equal and drops out, c differs and comes first with the newer digest 4, then
  // a, which is gone and keeps its old digest 1, then the new d.
  const std::vector<Case> cases = {
      {"one of each",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}},
       {{"b", "2"}, {"c", "4"}, {"d", "5"}},
       {{"c", "4", kUpd}, {"a", "1", kDel}, {"d", "5", kAdd}}},
      {"equal manifests", {{"a", "1"}, {"b", "2"}}, {{"a", "1"}, {"b", "2"}}, {}},
      {"two empty manifests", {}, {}, {}},
      {"digests compare case-sensitively", {{"x.ab", "ABC"}}, {{"x.ab", "abc"}}, {{"x.ab", "abc", kUpd}}},
      {"everything new", {}, {{"p", "1"}, {"q", "2"}}, {{"q", "2", kAdd}, {"p", "1", kAdd}}},
      {"everything gone", {{"p", "1"}, {"q", "2"}}, {}, {{"q", "2", kDel}, {"p", "1", kDel}}},
      // Changed names keep the local order, new names the newer manifest's order.
      {"several of each, orders differing",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"e", "9"}},
       {{"f", "6"}, {"c", "30"}, {"a", "10"}, {"g", "7"}},
       {{"c", "30", kUpd}, {"a", "10", kUpd}, {"e", "9", kDel}, {"b", "2", kDel}, {"g", "7", kAdd}, {"f", "6", kAdd}}},
      {"names in subfolders", {{"ui/main.ab", "1"}}, {{"ui/Main.ab", "1"}}, {{"ui/main.ab", "1", kDel}, {"ui/Main.ab", "1", kAdd}}},
  };
  for (const Case& c : cases) {
    // The manifest called newer has the lower version, 4 against 5: the comparison goes by names
    // and digests and leaves it to the caller to judge the versions.
    const VersionConfig local = Manifest(5, c.local), newer = Manifest(4, c.newer);
    EXPECT_EQ(Popped(local.CompareVersion(newer)), c.expected) << c.what;
    EXPECT_EQ(EntriesOf(local), c.local) << c.what << ": the local manifest changed";
    EXPECT_EQ(EntriesOf(newer), c.newer) << c.what << ": the newer manifest changed";
    EXPECT_EQ(local.resVersion, 5);
  }
}

TEST(VersionConfigTest, EntryOperations) {
  VersionConfig config = Manifest(1, {{"a", "1"}, {"b", "2"}, {"c", "3"}});

  // Adding a present name throws and must leave the old digest and the order alone; changing a
  // digest is UpdateFile()'s task.
  EXPECT_THROW(config.AddFile("b", "other"), std::invalid_argument);
  EXPECT_EQ(EntriesOf(config), (Entries{{"a", "1"}, {"b", "2"}, {"c", "3"}}));

  config.UpdateFile("b", "20");    // in place
  config.UpdateFile("zzz", "9");   // absent: not added
  config.DelFile("nothing");       // absent: nothing
  EXPECT_EQ(EntriesOf(config), (Entries{{"a", "1"}, {"b", "20"}, {"c", "3"}}));

  config.DelFile("a");
  config.AddFile("a", "100");      // a removed name may come back, at the end
  EXPECT_EQ(EntriesOf(config), (Entries{{"b", "20"}, {"c", "3"}, {"a", "100"}}));
  // c moved from third place to second when a was removed, so a look-up by name must follow the
  // moved position.
  EXPECT_EQ(config.fileList.find("c")->second, "3") << "look-ups still work after a removal";

  // Without a stated operation an entry means delete, so updates and additions have to name
  // theirs.
  EXPECT_EQ(DownLoadFileInfo("f", "d").fileOperation, kDel);
  EXPECT_EQ(DownLoadFileInfo().fileOperation, kDel);
  EXPECT_EQ(DownLoadFileInfo("f", "d", kAdd).fileOperation, kAdd);
}

TEST(VersionConfigTest, FileTextIsCompactJsonOfBothMembersInOrderWithOneLineEnd) {
  // The names are deliberately not in alphabetical order, which shows that the text keeps the
  // order of adding.
  const VersionConfig config = Manifest(12, {{"lua.ab", "e3b0c442"}, {"ui/login.ab", "9f86d081"}, {"Android", "ffff"}});
  EXPECT_EQ(config.ToFileText(),
            R"({"resVersion":12,"fileList":{"lua.ab":"e3b0c442","ui/login.ab":"9f86d081","Android":"ffff"}})"
            "\n");
  EXPECT_EQ(VersionConfig().ToFileText(), "{\"resVersion\":0,\"fileList\":{}}\n");
  // Names that need escaping or are not ASCII are written as JSON texts, kept as they are.
  EXPECT_EQ(Manifest(1, {{"卫星/a\"b.ab", "1"}}).ToFileText(), "{\"resVersion\":1,\"fileList\":{\"卫星/a\\\"b.ab\":\"1\"}}\n");
}

TEST(VersionConfigTest, ReadingGivesBackWhatWasWritten) {
  const VersionConfig config =
      Manifest(9007199254740993, {{"z.ab", "1"}, {"a.ab", "2"}, {"卫星/m.ab", "3"}, {"q\"\\.ab", "4"}});
  // The version is 2^53 + 1, the first whole number a double cannot hold; read through a double it
  // would come back as 9007199254740992.
  const VersionConfig read = VersionConfig::Parse(config.ToFileText());
  EXPECT_EQ(read.resVersion, 9007199254740993) << "a version beyond double precision stays exact";
  EXPECT_EQ(EntriesOf(read), EntriesOf(config));
  EXPECT_EQ(read.ToFileText(), config.ToFileText());
}

TEST(VersionConfigTest, ReadingFillsMissingMembersWithDefaults) {
  const VersionConfig onlyVersion = VersionConfig::Parse(R"({"resVersion":3})");
  EXPECT_EQ(onlyVersion.resVersion, 3);
  EXPECT_TRUE(onlyVersion.fileList.empty());

  // The text starts with a UTF-8 byte order mark, has loose spacing, an unknown member and a
  // Windows line end, none of which may disturb the reading.
  const VersionConfig onlyFiles = VersionConfig::Parse("\xEF\xBB\xBF { \"fileList\": {\"a\": \"1\"}, \"extra\": true }\r\n");
  EXPECT_EQ(onlyFiles.resVersion, 0);
  EXPECT_EQ(EntriesOf(onlyFiles), (Entries{{"a", "1"}}));
}

TEST(VersionConfigTest, TextThatIsNoManifestIsAnError) {
  // A missing member gets its default, but a present one of the wrong type is an error: a version
  // as string or fraction, a file list as array, a digest as number. Empty text, a root that is no
  // object and a cut-off object fail too.
  for (const char* text : {"", "   ", "not json", "[1,2]", "\"text\"", R"({"resVersion":"3"})", R"({"resVersion":1.5})",
                           R"({"fileList":[]})", R"({"fileList":{"a":1}})", R"({"resVersion":3)"}) {
    EXPECT_THROW(VersionConfig::Parse(text), engine::json::JsonError) << text;
  }
}

}  // namespace
}  // namespace vantaro
