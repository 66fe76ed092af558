// The desktop activity: calls recorded as log lines and JSON lines, failures raised, configured
// answers sent back as result messages; result messages reach their receiver on the main thread.
#include <sys/stat.h>

#include <thread>

#include "engine/platformsvc/ResultMessages.h"
#include "tests/engine/platformsvc/PlatformTesting.h"

namespace engine::platformsvc {
namespace {

// Makes calls through Services::activity() and checks the traces each one leaves: a log line, a
// JSON line in the record file and an entry in calls(). Configured answers and posted work take a
// second path, through the main thread's queue, which these tests drain by calling
// MainThread::RunPending(). That is why they check that nothing has arrived before that call and
// look at the results after it. The tests also cover calls that are made to fail, a record that
// cannot be written and an activity that has been removed.
class ActivityTest : public testsupport::PlatformFixture {};

TEST_F(ActivityTest, ActivityCallsAreLoggedAndRecordedWithTypedArguments) {
  auto* activity = Services::desktopActivity();
  ASSERT_NE(activity, nullptr);
  Services::activity().Call("WXLogin", {});
  // The exact types matter, because each argument is held as a variant and its alternative decides
  // how it is shown. The byte vector appears in the log only as its length, while the record keeps
  // its content.
  Services::activity().Call("WXShareImg", {int32_t{2}, std::vector<int8_t>{-1, 0, 127, -128}});
  Services::activity().Call("OnRequestAd", {std::string("u \"1\""), std::string("gold"), int32_t{-5}, true});

  EXPECT_TRUE(log().Has(LogLevel::Info, "AndroidActivity.WXLogin()"));
  EXPECT_TRUE(log().Has(LogLevel::Info, "AndroidActivity.WXShareImg(2, byte[4])"));
  // With the C++ escapes removed, the first argument is logged as "u \"1\"": quotes inside a
  // string are escaped, so the end of the argument stays clear.
  EXPECT_TRUE(log().Has(LogLevel::Info, "AndroidActivity.OnRequestAd(\"u \\\"1\\\"\", \"gold\", -5, true)"));

  const auto records = JsonLines(DesktopActivity::kRecordFile);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["method"].AsString(), "WXLogin");
  EXPECT_TRUE(records[0]["args"].isArray() && records[0]["args"].empty());
  EXPECT_EQ(records[1]["args"][0].AsInt(), 2);
  // Bytes 0xFF 0x00 0x7F 0x80: the same bits as the signed bytes.
  EXPECT_EQ(records[1]["args"][1]["bytes"].AsInt(), 4);
  // FF 00 7F splits into the six-bit values 63, 48, 1, 63, giving "/wB/". The lone byte 80 gives
  // 32 and 0, "gA", and two padding signs.
  EXPECT_EQ(records[1]["args"][1]["base64"].AsString(), "/wB/gA==");
  EXPECT_EQ(records[2]["args"][0].AsString(), "u \"1\"");
  EXPECT_EQ(records[2]["args"][2].AsInt(), -5);
  EXPECT_TRUE(records[2]["args"][3].AsBool());
  EXPECT_FALSE(records[2]["time"].AsString().empty());

  const auto calls = activity->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(std::get<std::vector<int8_t>>(calls[1].args[1]), (std::vector<int8_t>{-1, 0, 127, -128}));
}

TEST_F(ActivityTest, AFailingMethodRaisesAndAMissingActivityToo) {
  Services::desktopActivity()->SetFailure("ShowRewardAd", "no ad loaded");
  // EXPECT_THROW checks only the type, so the inner catch reads the message and then rethrows.
  // Without the rethrow the macro would see no exception and the test would fail.
  EXPECT_THROW(
      {
        try {
          Services::activity().Call("ShowRewardAd", {});
        } catch (const PlatformError& error) {
          EXPECT_STREQ(error.what(), "no ad loaded");
          throw;
        }
      },
      PlatformError);
  // A call that raised is not kept in calls().
  EXPECT_TRUE(Services::desktopActivity()->calls().empty());
  Services::desktopActivity()->SetFailure("ShowRewardAd", "");
  EXPECT_NO_THROW(Services::activity().Call("ShowRewardAd", {}));

  Services::SetActivity(nullptr);
  EXPECT_THROW(Services::activity(), PlatformError);
}

TEST_F(ActivityTest, AnUnwritableRecordFileIsLoggedAndTheCallStillHappens) {
  // The persistent folder's "platform" entry is a file, so the record folder cannot be made.
  engine::fs::WriteText(engine::fs::Join(persistent(), "platform"), "in the way");
  EXPECT_NO_THROW(Services::activity().Call("WXLogin", {}));
  EXPECT_EQ(Services::desktopActivity()->calls().size(), 1u);
  EXPECT_EQ(log().Count(LogLevel::Error), 1u);
}

TEST_F(ActivityTest, ConfiguredAnswersComeBackAsResultMessagesOnTheMainThread) {
  WriteConfig(R"({"activity": {"answers": {
      "WXLogin": {"method": "OnWxLoginCallBack", "text": "code=1"},
      "ShowRewardAd": {"method": "onAdShown", "receiver": "Ads"}}}})");
  std::vector<std::string> got;
  const int sdk = ResultMessages::Register("MySDK", [&](std::string_view method, const std::optional<std::string>& arg) {
    got.push_back("MySDK." + std::string(method) + ":" + arg.value_or("<none>"));
    // Returning false reports that the method is unknown, which leads to the "has no method"
    // warning checked below.
    return method == "OnWxLoginCallBack";
  });
  const int ads = ResultMessages::Register("Ads", [&](std::string_view method, const std::optional<std::string>& arg) {
    got.push_back("Ads." + std::string(method) + ":" + arg.value_or("<none>"));
    return true;
  });

  Services::activity().Call("WXLogin", {});
  Services::activity().Call("ShowRewardAd", {});
  EXPECT_TRUE(got.empty()) << "answers wait for the main thread's next turn";
  MainThread::RunPending();
  EXPECT_EQ(got, (std::vector<std::string>{"MySDK.OnWxLoginCallBack:code=1", "Ads.onAdShown:<none>"}));

  // A method the receiver does not have, and a receiver nobody registered, are warnings.
  ResultMessages::Send("MySDK", "NoSuchResult");
  ResultMessages::Send("Nobody", "OnWxLoginCallBack", "x");
  // Unregistered before the send, so the name cannot be found, whether it is looked up on sending
  // or on delivery.
  ResultMessages::Unregister(ads);
  ResultMessages::Send("Ads", "onAdShown");
  MainThread::RunPending();
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "MySDK has no method 'NoSuchResult'"));
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "no receiver named 'Nobody'"));
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "no receiver named 'Ads'"));
  // The handler holds a reference to the local vector, so it must be gone before this test
  // returns.
  ResultMessages::Unregister(sdk);
}

TEST_F(ActivityTest, WorkPostedFromAnotherThreadRunsOnlyOnTheMainThreadInOrder) {
  std::vector<int> ran;
  std::thread::id ranOn;
  std::thread worker([&] {
    EXPECT_FALSE(MainThread::IsCurrent());
    MainThread::RunOrPost([&] {
      ranOn = std::this_thread::get_id();
      ran.push_back(1);
    });
    MainThread::Post([] { throw std::runtime_error("bad result"); });
    MainThread::Post([&] { ran.push_back(2); });
  });
  // Joining first means that all three items are queued and that reading the vector does not race
  // with the worker.
  worker.join();
  EXPECT_TRUE(ran.empty());
  // The item that throws counts as run and does not stop the one behind it: three are taken, and
  // the vector ends as 1, 2.
  EXPECT_EQ(MainThread::RunPending(), 3u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "bad result"));

  MainThread::RunOrPost([&] { ran.push_back(3); });
  EXPECT_EQ(ran.back(), 3) << "on the main thread it runs at once";
  EXPECT_EQ(MainThread::pendingCount(), 0u);
}

}  // namespace
}  // namespace engine::platformsvc
