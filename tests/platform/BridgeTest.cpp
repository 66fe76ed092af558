// Operations the scripts start: activity calls with their arguments, advertising set-up once,
// the permission requests, sharing a picture, the Xiaomi login and exit.
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Texture2D.h"
#include "platform/MyExitCallback.h"
#include "platform/MyLoginCallback.h"
#include "tests/platform/PlatformTesting.h"

namespace vantaro::testing {
namespace {

using engine::LogLevel;
using engine::platformsvc::Services;

class Bridge : public BridgeFixture {};

TEST_F(Bridge, WeChatAndAdvertisingCallTheActivityWithTheirArguments) {
  sdk->WxLogin();
  sdk->WXLaunchMiniProgram("gh_0123", "pages/index?from=app", 2);
  // In the expected text the quotes inside the argument appear escaped, and the Chinese text is
  // unchanged.
  sdk->RequestAd("user \"9\"", "金币", 30);
  sdk->ShowRewardAd();
  EXPECT_EQ(ActivityCalls(), (std::vector<std::string>{
                                 "WXLogin()",
                                 R"(WXLaunchMiniProgram("gh_0123", "pages/index?from=app", 2))",
                                 R"(OnRequestAd("user \"9\"", "金币", 30))",
                                 "ShowRewardAd()",
                             }));
  EXPECT_TRUE(log().Has(LogLevel::Info, "请求广告"));
  EXPECT_TRUE(log().Has(LogLevel::Info, "调用安卓播放广告"));
  // The results come later, through the result methods; nothing reached the scripts yet.
  EXPECT_TRUE(Seen::calls().empty());
}

// InitAd and InitAD differ in the case of one letter but not in the flag they set: InitAd also
// calls the activity, InitAD does not. Whichever runs first turns a later InitAd into a call
// without effect.
TEST_F(Bridge, AdvertisingIsInitialisedOnceAndInitADNeverContactsIt) {
  EXPECT_FALSE(sdk->isInitAD);
  sdk->InitAd();
  sdk->InitAd();
  EXPECT_TRUE(sdk->isInitAD);
  EXPECT_EQ(ActivityCalls(), (std::vector<std::string>{"MiMoInit(true)"}));
  size_t initLines = 0;
  // The comparison adds 0 or 1, which counts the lines equal to this text; a line that merely
  // contains it does not count.
  for (const auto& line : log().Lines()) initLines += line.text == "小米广告Init";
  EXPECT_EQ(initLines, 1u);

  sdk->DestroySelf();
  // The removal needs a frame before Instance() gives a new bridge.
  Step();
  MySDK* fresh = MySDK::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->isInitAD) << "a new bridge starts clear";
  // Removes the MiMoInit call of the first bridge, so the final check for an empty list speaks for
  // the new one.
  Services::desktopActivity()->ClearCalls();
  fresh->InitAD();
  EXPECT_TRUE(fresh->isInitAD);
  // Does nothing here, since InitAD has already set the shared flag.
  fresh->InitAd();
  EXPECT_TRUE(ActivityCalls().empty());
}

TEST_F(Bridge, AnErrorOfTheActivityReachesTheCallerAndSendsNoResult) {
  // The failure is tied to this one method name.
  Services::desktopActivity()->SetFailure("WXLogin", "WXLogin: no such method");
  EXPECT_THROW(sdk->WxLogin(), engine::platformsvc::PlatformError);
  // With no activity at all the caller gets the same type of error as with a failing one, so one
  // handler covers both.
  Services::SetActivity(nullptr);
  EXPECT_THROW(sdk->InitAd(), engine::platformsvc::PlatformError);
  EXPECT_TRUE(Seen::calls().empty());
}

TEST_F(Bridge, PermissionsAreRequestedOneByOneInTheirOrder) {
  sdk->GetPermissions();
  const auto requests = Services::desktopPermissions()->requests();
  ASSERT_EQ(requests.size(), 16u);
  // The full list is compared first; the checks after it pin single positions, so a change in
  // PermissionList itself is noticed as well.
  EXPECT_EQ(requests, MySDK::PermissionList());
  EXPECT_EQ(requests.front(), "android.permission.WRITE_EXTERNAL_STORAGE");
  EXPECT_EQ(requests[10], "android.permission.REQUEST_INSTALL_PACKAGES");
  // The placeholder is sent as it stands, not replaced by an application id. The configured suffix
  // is put behind it.
  EXPECT_EQ(requests[11], std::string("${applicationId}") + kAdSuffix);
  EXPECT_EQ(requests[12], "com.asus.msa.SupplementaryDID.ACCESS");
  EXPECT_EQ(requests.back(), "android.permission.REORDER_TASKS");

  // nullopt takes away the suffix that the fixture set. The request must then still return
  // normally and leave a warning.
  PlatformSettings::Set(PlatformSettings::kAdPermissionSuffix, std::nullopt);
  sdk->GetPermissions();
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "no advertising permission suffix configured"));
}

TEST_F(Bridge, SharingAPictureSendsItsJpegAndLogsTheByteCount) {
  auto* tex = engine::New<engine::Texture2D>(32, 16);
  // Red rises with x and green with y. Dividing by 31 and 15, one less than the size, makes both
  // exactly 1 at (31, 15), so a mirrored or flipped picture is noticed at that corner.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) tex->SetPixel(x, y, engine::Color(x / 31.0f, y / 15.0f, 0.5f, 1));
  tex->Apply(false, true);  // a texture that cannot be read as it is
  ASSERT_FALSE(tex->isReadable());
  log().Clear();

  sdk->WxShareImg(1, tex);
  const auto calls = Services::desktopActivity()->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "WXShareImg");
  ASSERT_EQ(calls[0].args.size(), 2u);
  EXPECT_EQ(std::get<int32_t>(calls[0].args[0]), 1);
  // The bytes travel as signed values, so 0xFF arrives as -1.
  const auto& sent = std::get<std::vector<int8_t>>(calls[0].args[1]);
  EXPECT_TRUE(log().Has(LogLevel::Info, "WxShareImg" + std::to_string(sent.size())));

  std::vector<uint8_t> jpeg(sent.size());
  // The cast restores the unsigned value, -1 becoming 255, before the bytes are compared and
  // decoded.
  for (size_t i = 0; i < sent.size(); ++i) jpeg[i] = static_cast<uint8_t>(sent[i]);
  ASSERT_GE(jpeg.size(), 3u);
  // A JPEG stream begins with the bytes FF D8.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // The size given here is replaced on loading; the checks below expect 32 by 16 from the picture.
  auto* decoded = engine::New<engine::Texture2D>(2, 2);
  ASSERT_TRUE(decoded->LoadImage(jpeg));
  EXPECT_EQ(decoded->width(), 32);
  EXPECT_EQ(decoded->height(), 16);
  const engine::Color corner = decoded->GetPixel(31, 15);
  // JPEG loses some precision, hence the wide tolerance.
  EXPECT_NEAR(corner.r, 1.0f, 0.1f);
  EXPECT_NEAR(corner.g, 1.0f, 0.1f);
  EXPECT_NEAR(corner.b, 0.5f, 0.1f);
  EXPECT_EQ(engine::RenderTexture::temporaryInUseCount(), 0) << "the temporary target is given back";

  EXPECT_THROW(sdk->WxShareImg(1, nullptr), std::invalid_argument);
}

TEST_F(Bridge, AXiaomiLoginAnswersTheScriptsOnTheMainThreadWithoutShowingTheSession) {
  // Twenty characters long and ending in 9c0d, which is all the masked log line further down may
  // show of it.
  const std::string session = "1a2b3c4d5e6f7a8b9c0d";
  WriteConfig(R"({"xiaomi": {"loginCode": 0, "uid": 3150000000001, "sessionId": ")" + session +
              R"(", "nikename": "Ann"}})");
  sdk->InitXMSdk();
  sdk->AgreePrivacyAgreement();
  EXPECT_TRUE(Services::desktopMiGameSdk()->initialized());
  EXPECT_TRUE(Services::desktopMiGameSdk()->userAgreed());
  sdk->StartXMLogin();
  // Waiting makes sure that the answer has been queued; it does not deliver it. The script sees it
  // in the Step below, and one pending entry is the proof that it is there.
  Services::desktopMiGameSdk()->WaitForAnswers();
  EXPECT_TRUE(Seen::calls().empty()) << "the answer waits for the main thread";
  EXPECT_EQ(engine::platformsvc::MainThread::pendingCount(), 1u);
  Step();
  EXPECT_EQ(Seen::calls(), (std::vector<ScriptCall>{{"GameStart.OnXMLoginCallBack", {"0", "3150000000001", session}}}));
  EXPECT_TRUE(log().Has(LogLevel::Info, "login succeed: id=3150000000001 session=<20 chars ...9c0d>"));
  // The masked line alone would not prove this: no other line may hold the full session either.
  for (const auto& line : log().Lines()) EXPECT_EQ(line.text.find(session), std::string::npos) << line.text;
}

TEST_F(Bridge, AFailedXiaomiLoginStillAnswersWithItsCode) {
  WriteConfig(R"({"xiaomi": {"loginCode": -102}})");
  sdk->StartXMLogin();
  SettlePlatform();
  // Without an account record the id and the session go out as empty texts, so the script function
  // still gets three arguments.
  EXPECT_EQ(Seen::calls(), (std::vector<ScriptCall>{{"GameStart.OnXMLoginCallBack", {"-102", "", ""}}}));
  EXPECT_TRUE(log().Has(LogLevel::Info, "login failed"));

  // A failed login that still delivered a record passes its fields on.
  Seen::calls().clear();
  // Called directly, so the result is there without a frame. The name "Bo" is not among the
  // arguments passed on, and the quote inside the session must survive the way into the script.
  MyLoginCallback().FinishLoginProcess(-18006, MiAccountInfo{77, "s\"1", "Bo"});
  EXPECT_EQ(Seen::calls(), (std::vector<ScriptCall>{{"GameStart.OnXMLoginCallBack", {"-18006", "77", "s\"1"}}}));
}

// Short ids show just their length, as the last four characters would give away too much of them:
// 8 characters yield no ending, 16 yield "cdef".
TEST_F(Bridge, SessionIdsAreMaskedToTheirLengthAndLastCharacters) {
  EXPECT_EQ(MyLoginCallback::MaskSessionId(""), "<0 chars>");
  EXPECT_EQ(MyLoginCallback::MaskSessionId("short-id"), "<8 chars>");
  EXPECT_EQ(MyLoginCallback::MaskSessionId("0123456789abcdef"), "<16 chars ...cdef>");
}

TEST_F(Bridge, TheXiaomiExitQuitsOnlyOnConfirmation) {
  // Code 0 must leave the program running even after the answer was delivered, which is why the
  // frame runs before the check.
  Services::desktopMiGameSdk()->SetExitCode(0);
  sdk->OnAppExit();
  SettlePlatform();
  EXPECT_FALSE(engine().quitRequested());

  // This code counts as the confirmation. The quit request is checked on both sides of the frame,
  // as it may not come from the SDK's own thread.
  Services::desktopMiGameSdk()->SetExitCode(10001);
  sdk->OnAppExit();
  Services::desktopMiGameSdk()->WaitForAnswers();
  EXPECT_FALSE(engine().quitRequested()) << "quitting waits for the main thread";
  Step();
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(Bridge, AccountRecordsAreReadFromThePlatformsObject) {
  EXPECT_FALSE(MiAccountInfo::FromPlatform(nullptr));
  // INT64_MAX is far beyond 2^53, up to which a double holds every integer, so the test fails if
  // the id passes through a double on its way.
  auto record = engine::json::Parse(R"({"uid": 9223372036854775807, "sessionId": "s", "nikename": "小明"})");
  auto info = MiAccountInfo::FromPlatform(&record);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->uid, INT64_MAX);
  EXPECT_EQ(info->sessionId, "s");
  EXPECT_EQ(info->nikename, "小明");
  // The fields are treated differently: an id given as text is converted, a session given as a
  // number becomes empty, and a missing name does not reject the record.
  auto partial = engine::json::Parse(R"({"uid": "12", "sessionId": 5})");
  info = MiAccountInfo::FromPlatform(&partial);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->uid, 12);
  EXPECT_EQ(info->sessionId, "");
}

}  // namespace
}  // namespace vantaro::testing
