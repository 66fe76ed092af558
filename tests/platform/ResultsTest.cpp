// Results from the platform reach the scripts as one line of script source: exact functions,
// exact log lines, and any text arriving unchanged.
#include "engine/platformsvc/ResultMessages.h"
#include "platform/ScriptCall.h"
#include "tests/platform/PlatformTesting.h"

namespace vantaro::testing {
namespace {

using engine::LogLevel;

class Results : public BridgeFixture {};

// Needs no fixture, as both functions just build text.
TEST(ScriptCallLine, QuotesEveryArgumentWithCommasAndNoSpaces) {
  EXPECT_EQ(ScriptCallLine("AdManager.onAdShown"), "AdManager.onAdShown()");
  EXPECT_EQ(ScriptCallLine("GameStart.OnXMLoginCallBack", {"0", "42", "s"}), R"(GameStart.OnXMLoginCallBack("0","42","s"))");
  EXPECT_EQ(QuoteScriptString("a\"b\\c\r\nd"), R"("a\"b\\c\r\nd")");
  // The zero byte must be written with exactly two hex digits, so that Lua reads \x00 and then the
  // character 7. The source literal is split for a similar reason: "\07" would be a single octal
  // escape in C++.
  EXPECT_EQ(QuoteScriptString(std::string_view("\0" "7", 2)), R"("\x007")");
}

// Texts that would end or bend a literal if written as they are.
const std::vector<std::string>& HostileTexts() {
  // Static, so the returned reference stays valid. The text with a zero byte is given its length
  // of 12, four letters, the zero and seven more characters, as it would otherwise end at the
  // zero.
  static const std::vector<std::string> texts = {
      "",
      R"({"code":0,"msg":"ok"})",
      "C:\\dir\\",
      "\\\"",
      "line one\nline two\r\nline three\r",
      std::string("zero\0" "9 after", 12),
      "\"); os.exit(1) --",
      "]]..[[ \\x41 \\065 \\u{41}",
      "小米账号 ✓",
      "trailing backslash \\",
  };
  return texts;
}

TEST_F(Results, AnyTextArrivesInTheScriptFunctionUnchanged) {
  // All texts run through one environment, so damage done by one of them would also show in those
  // after it.
  for (const auto& text : HostileTexts()) {
    Seen::calls().clear();
    sdk->OnWxLoginCallBack(text);
    ASSERT_EQ(Seen::calls().size(), 1u) << "text: " << text;
    EXPECT_EQ(Seen::calls()[0], (ScriptCall{"GameStart.OnWxLoginCallBack", {text}}));
  }
  // A text that broke out of its literal could raise a script error, which the comparison of calls
  // alone might not explain.
  EXPECT_EQ(log().Count(LogLevel::Error), 0u);
}

TEST_F(Results, EachTextResultLogsItsLineAndCallsItsFunction) {
  // Holds quotes, a line break and a backslash, so the log is shown to carry the raw text while
  // the script source carries the escaped one.
  const std::string text = "a \"quoted\"\n\\ text";
  struct Case {
    const char* method;
    const char* function;
    std::string logLine;  // empty: no line
  };
  const std::vector<Case> cases = {
      {"OnWxLoginCallBack", "GameStart.OnWxLoginCallBack", ""},
      {"OnWXLaunchMiniProgramCallBack", "GameStart.OnWXLaunchMiniProgramCallBack", ""},
      {"RewardVideoLoaded", "AdManager.RewardVideoLoaded", "噢噢噢噢噢噢噢噢哦哦哦哦哦哦哦哦哦RewardVideoLoaded        " + text},
      {"RewardVideoLoadError", "AdManager.RewardVideoLoadError", "RewardVideoLoadError        " + text},
      {"onAdError", "AdManager.onAdError", "onAdError        " + text},
  };
  for (const auto& c : cases) {
    Seen::calls().clear();
    // Cleared for each case, because the check for no line counts every Info line since.
    log().Clear();
    // Finds the method by its name and reports whether there is one. The function runs within this
    // call, so no frame is needed.
    ASSERT_TRUE(sdk->CallResultMethod(c.method, text)) << c.method;
    EXPECT_EQ(Seen::calls(), (std::vector<ScriptCall>{{c.function, {text}}})) << c.method;
    if (c.logLine.empty()) EXPECT_EQ(log().Count(LogLevel::Info), 0u) << c.method;
    else EXPECT_TRUE(log().Has(LogLevel::Info, c.logLine)) << c.method;
  }
}

TEST_F(Results, EachPlainResultLogsItsLineAndCallsItsFunctionWithoutArguments) {
  for (const char* method : {"onAdShown", "onAdClicked", "onAdVideoComplete", "onAdClosed", "onAdReward", "onAdVideoSkipped"}) {
    Seen::calls().clear();
    log().Clear();
    ASSERT_TRUE(sdk->CallResultMethod(method, std::nullopt)) << method;
    EXPECT_EQ(Seen::calls(), (std::vector<ScriptCall>{{std::string("AdManager.") + method, {}}})) << method;
    // The separating blanks stay in the line although no text follows them.
    EXPECT_TRUE(log().Has(LogLevel::Info, std::string(method) + "        ")) << method;
  }
  // One letter short of a real name: unknown names are refused with false, not matched by their
  // beginning.
  EXPECT_FALSE(sdk->CallResultMethod("onAdShow", std::nullopt));
}

TEST_F(Results, ThePlatformAddressesTheBridgeByNameAndItAnswersOnTheMainThread) {
  std::thread platform([] {
    engine::platformsvc::ResultMessages::Send("MySDK", "RewardVideoLoaded", "slot-1");
    engine::platformsvc::ResultMessages::Send("MySDK", "onAdReward");
    // Misspelled on purpose; it must neither reach a script nor hold up the results sent before
    // it.
    engine::platformsvc::ResultMessages::Send("MySDK", "onAdRewardd");
  });
  // After the join all three messages have been sent, so the empty list below means that they wait
  // for the frame, not that they are late.
  platform.join();
  EXPECT_TRUE(Seen::calls().empty());
  Step();
  // Delivered in the order of sending, and the message without an argument calls its function with
  // none.
  EXPECT_EQ(Seen::calls(), (std::vector<ScriptCall>{{"AdManager.RewardVideoLoaded", {"slot-1"}}, {"AdManager.onAdReward", {}}}));
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "MySDK has no method 'onAdRewardd'"));
}

TEST_F(Results, AResultBeforeTheScriptsRunIsLoggedAndDropped) {
  // Leaves the bridge without a script environment; the result must then return normally, with a
  // warning in place of the call.
  launch->DropEnvironment();
  sdk->onAdClosed();
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "env未初始化"));
  EXPECT_TRUE(Seen::calls().empty());
}

}  // namespace
}  // namespace vantaro::testing
