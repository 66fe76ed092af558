// The desktop analytics SDK: records written on flush with super properties, the account and a
// stable device id; user properties set and set once.
#include <filesystem>
#include <regex>

#include "engine/platformsvc/Desktop.h"

#include "tests/engine/platformsvc/PlatformTesting.h"

namespace engine::platformsvc {
namespace {

// The fixture resets the services to fresh desktop ones before and after each test, so no queued
// record or super property passes from one test to the next.
class AnalyticsTest : public testsupport::PlatformFixture {};

json::Value Props(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Value p = json::Value::EmptyObject();
  for (const auto& [key, value] : members) p.Set(key, value);
  return p;
}

TEST_F(AnalyticsTest, FlushWritesEventsWithSuperPropertiesAndTheAccount) {
  auto& sdk = Services::analytics();
  sdk.SetSuperProperties(Props({{"server", json::Value("Orvia2")}}), "");
  // The event names its own "server" as well, so its record must hold "override" and not the super
  // property's "Orvia2".
  const json::Value first = Props({{"level", json::Value(3)}, {"server", json::Value("override")}});
  sdk.Track("Start", &first, "");
  sdk.Login("user-7", "");
  sdk.Track("Bare", nullptr, "");
  // Clearing and logging out come before the flush on purpose: "Bare" must still be written with
  // "Orvia2" and "user-7", which shows that a record takes its super properties and account when
  // tracked, not when flushed.
  sdk.ClearSuperProperties("");
  sdk.Logout("");
  sdk.Track("Later", nullptr, "");
  EXPECT_TRUE(JsonLines(DesktopAnalytics::kEventsFile).empty()) << "nothing is written before a flush";

  sdk.Flush("");
  const auto records = JsonLines(DesktopAnalytics::kEventsFile);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["type"].AsString(), "track");
  EXPECT_EQ(records[0]["event"].AsString(), "Start");
  EXPECT_EQ(records[0]["properties"], Props({{"server", json::Value("override")}, {"level", json::Value(3)}}));
  EXPECT_TRUE(records[0]["account_id"].isNull());
  EXPECT_EQ(records[1]["properties"], Props({{"server", json::Value("Orvia2")}}));
  EXPECT_EQ(records[1]["account_id"].AsString(), "user-7");
  EXPECT_EQ(records[2]["properties"], json::Value::EmptyObject());
  EXPECT_TRUE(records[2]["account_id"].isNull());
  EXPECT_TRUE(std::regex_match(records[0]["time"].AsString(),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})")));
  EXPECT_EQ(records[0]["device_id"].AsString(), sdk.GetDeviceId(""));

  sdk.Flush("");
  EXPECT_EQ(JsonLines(DesktopAnalytics::kEventsFile).size(), 3u) << "a flush sends each record once";
}

TEST_F(AnalyticsTest, UserPropertiesSetOverwriteAndSetOnceKeepsTheFirst) {
  auto& sdk = Services::analytics();
  sdk.UserSetOnce(Props({{"first_seen", json::Value("monday")}}), "");
  // Mixes a property already set with a new one: "monday" must survive, and the record for this
  // call carries only the new "city".
  sdk.UserSetOnce(Props({{"first_seen", json::Value("tuesday")}, {"city", json::Value("Xi'an")}}), "");
  sdk.UserSet(Props({{"city", json::Value("Beijing")}}), "");
  EXPECT_EQ(Services::desktopAnalytics()->userProperties(),
            Props({{"first_seen", json::Value("monday")}, {"city", json::Value("Beijing")}}));
  sdk.Flush("");
  const auto records = JsonLines(DesktopAnalytics::kEventsFile);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1]["type"].AsString(), "user_setOnce");
  EXPECT_EQ(records[1]["properties"], Props({{"city", json::Value("Xi'an")}}));
  EXPECT_EQ(records[2]["type"].AsString(), "user_set");
}

TEST_F(AnalyticsTest, TheDeviceIdIsMadeOnceAndKeptForTheInstallation) {
  const std::string id = Services::analytics().GetDeviceId("");
  // The form of a random (version 4) UUID: the third group starts with 4 and the fourth with 8, 9,
  // a or b.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << id;
  EXPECT_EQ(Services::analytics().GetDeviceId(""), id);
  // A second instance has nothing in memory from the first, so an equal id must come from the
  // stored file.
  DesktopAnalytics another;  // a later run of the app
  EXPECT_EQ(another.GetDeviceId(""), id);

  // A damaged file gives a new id, which is kept from then on.
  engine::fs::WriteText(engine::fs::Join(persistent(), DesktopAnalytics::kDeviceIdFile), "\x01\x02 not an id");
  DesktopAnalytics third;
  const std::string fresh = third.GetDeviceId("");
  EXPECT_NE(fresh, id);
  EXPECT_EQ(DesktopAnalytics().GetDeviceId(""), fresh);
}

TEST_F(AnalyticsTest, AFlushThatCannotWriteKeepsItsRecords) {
  // A directory at the file's own path makes opening it for writing fail whatever the user's
  // permissions are.
  engine::fs::CreateDirectories(engine::fs::Join(persistent(), DesktopAnalytics::kEventsFile));  // a folder in the way
  auto& sdk = Services::analytics();
  sdk.Track("Kept", nullptr, "");
  sdk.Flush("");
  EXPECT_EQ(Services::desktopAnalytics()->queued(), 1u);
  EXPECT_GE(log().Count(LogLevel::Error), 1u);
  engine::fs::DeleteTree(engine::fs::Join(persistent(), DesktopAnalytics::kEventsFile));
  sdk.Flush("");
  EXPECT_EQ(Services::desktopAnalytics()->queued(), 0u);
  // One line exactly: the record kept from the failed flush is written without a second Track, and
  // not twice.
  ASSERT_EQ(JsonLines(DesktopAnalytics::kEventsFile).size(), 1u);
}

// A retry loop sends the same events again and again: the event file starts anew at its limit,
// the full one kept beside it, and no record is lost from the newest ones or torn.
TEST_F(AnalyticsTest, TheEventFileStartsAnewAtItsLimit) {
  SetRecordFileLimit(2000);
  auto& sdk = Services::analytics();
  for (int i = 0; i < 60; ++i) {
    // Each record holds the 36-character device id twice, here and as its own "device_id". Sixty
    // records thus exceed 60 * 72 = 4320 bytes, more than two files of 2000 can hold, so the
    // oldest must be dropped.
    const json::Value props = Props({{"device_Id", json::Value(sdk.GetDeviceId(""))}, {"n", json::Value(i)}});
    sdk.Track("CheckVersion", &props, "");
    sdk.Flush("");
  }
  // The limit outlives the fixture, so it is raised again before the first ASSERT, which would
  // leave the test on failure and keep the small limit for later tests.
  SetRecordFileLimit(uint64_t{1} << 20);
  const std::string path = engine::fs::Join(persistent(), DesktopAnalytics::kEventsFile);
  ASSERT_TRUE(engine::fs::IsFile(path + ".1"));
  EXPECT_LE(*engine::fs::FileSize(path), 2000u);
  EXPECT_LE(*engine::fs::FileSize(path + ".1"), 2000u);
  // The kept file holds the older records, so it is read first and the current ones are appended
  // to it.
  auto records = JsonLines(std::string(DesktopAnalytics::kEventsFile) + ".1");
  const auto current = JsonLines(DesktopAnalytics::kEventsFile);
  ASSERT_FALSE(current.empty());
  records.insert(records.end(), current.begin(), current.end());
  // The survivors must be an unbroken run ending at 59: with 15 records left, for example, index 0
  // holds n = 45 and index 14 holds n = 59.
  for (size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(records[i]["properties"]["n"].AsInt64(), static_cast<int64_t>(60 - records.size() + i));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(engine::fs::Parent(path))) files += entry.is_regular_file();
  // The count stays at three however often the file started anew, since only one full file is
  // kept.
  EXPECT_EQ(files, 3u) << "the events, the kept events and the device id";
}

}  // namespace
}  // namespace engine::platformsvc
