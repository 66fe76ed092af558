// The desktop Xiaomi game SDK: answers from the configuration or a test, on a thread of its own.
#include <thread>

#include "tests/engine/platformsvc/PlatformTesting.h"

namespace engine::platformsvc {
namespace {

// Each test sets the answers through a JSON configuration or by hand, starts Login and Exit with
// listeners that record what arrives, and then checks the records. The listeners write through
// references into locals of the test body, from the SDK's own thread. WaitForAnswers therefore has
// to come before those locals are read or go out of scope.
class MiGameSdkTest : public testsupport::PlatformFixture {};

struct LoginSeen {
  int32_t code = -1;
  std::optional<json::Value> account;
  std::thread::id thread;
};

class RecordingLogin : public MiLoginListener {
 public:
  explicit RecordingLogin(LoginSeen& seen) : seen_(seen) {}
  void OnLoginFinished(int32_t code, const json::Value* account) override {
    seen_.code = code;
    if (account) seen_.account = *account;
    seen_.thread = std::this_thread::get_id();
  }

 private:
  LoginSeen& seen_;
};

class RecordingExit : public MiExitListener {
 public:
  explicit RecordingExit(int32_t& code) : code_(code) {}
  void OnExit(int32_t code) override { code_ = code; }

 private:
  int32_t& code_;
};

TEST_F(MiGameSdkTest, LoginAndExitAnswerFromTheConfigurationOnAnotherThread) {
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. A uid that passed
  // through a double would arrive as 9007199254740992 and fail the check below.
  WriteConfig(R"({"xiaomi": {"loginCode": 0, "uid": 9007199254740993, "sessionId": "abc", "nikename": "Ann",
                             "exitCode": 0}})");
  auto* sdk = Services::desktopMiGameSdk();
  ASSERT_NE(sdk, nullptr);
  sdk->Init();
  sdk->OnUserAgreed();
  EXPECT_TRUE(sdk->initialized() && sdk->userAgreed());

  LoginSeen seen;
  // Starts at -1 so that the expected 0 can only come from the callback.
  int32_t exitCode = -1;
  sdk->Login(std::make_shared<RecordingLogin>(seen));
  sdk->Exit(std::make_shared<RecordingExit>(exitCode));
  sdk->WaitForAnswers();
  EXPECT_EQ(seen.code, 0);
  ASSERT_TRUE(seen.account);
  EXPECT_EQ((*seen.account)["uid"].AsInt64(), 9007199254740993);
  EXPECT_EQ((*seen.account)["sessionId"].AsString(), "abc");
  EXPECT_EQ((*seen.account)["nikename"].AsString(), "Ann");
  EXPECT_NE(seen.thread, std::this_thread::get_id());
  EXPECT_EQ(exitCode, 0);
}

TEST_F(MiGameSdkTest, AFailedLoginDeliversNoRecordAndTestAnswersWin) {
  WriteConfig(R"({"xiaomi": {"loginCode": -102}})");
  auto* sdk = Services::desktopMiGameSdk();
  LoginSeen seen;
  sdk->Login(std::make_shared<RecordingLogin>(seen));
  sdk->WaitForAnswers();
  EXPECT_EQ(seen.code, -102);
  EXPECT_FALSE(seen.account);

  json::Value account = json::Value::EmptyObject();
  account.Set("uid", json::Value(7));
  // These answers take the place of the configured -102. Here a failure code comes with an
  // account, so the listener must get the record whatever the code is.
  sdk->SetLoginAnswer(MiLoginAnswer{-18006, account});
  sdk->SetExitCode(10001);
  LoginSeen second;
  int32_t exitCode = 0;
  sdk->Login(std::make_shared<RecordingLogin>(second));
  sdk->Exit(std::make_shared<RecordingExit>(exitCode));
  sdk->WaitForAnswers();
  EXPECT_EQ(second.code, -18006);
  ASSERT_TRUE(second.account);
  EXPECT_EQ((*second.account)["uid"].AsInt(), 7);
  EXPECT_EQ(exitCode, 10001);
}

TEST_F(MiGameSdkTest, WithoutConfigurationTheExitIsConfirmed) {
  // Starts at 0, the code that the first test configures, so the 10001 must have been delivered.
  int32_t exitCode = 0;
  Services::miGameSdk().Exit(std::make_shared<RecordingExit>(exitCode));
  Services::desktopMiGameSdk()->WaitForAnswers();
  EXPECT_EQ(exitCode, 10001);
}

}  // namespace
}  // namespace engine::platformsvc
