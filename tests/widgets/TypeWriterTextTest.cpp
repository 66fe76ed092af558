// The typewriter on the manual clock: the steps it shows, its timing and its callbacks.
#include "widgets/TypeWriterText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/register_lua.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/register_lua.h"
#include "script/Bindings.h"
#include "script/State.h"
#include "tests/script/ScriptTesting.h"
#include "tests/support/Harness.h"
#include "widgets/register_lua.h"

namespace vantaro {
namespace {

using Steps = std::vector<std::string>;

// Runs the typer until it yields nothing more. Each entry is the complete text on show at that
// step, not just the character added.
Steps All(std::string_view content) {
  Steps out;
  TypeWriterText::Typer typer(content);
  while (auto shown = typer.Next()) out.push_back(*shown);
  return out;
}

TEST(TypeWriterSteps, TagsShowWholeAndOpenOnesAreClosedInReverse) {
  // There is one step for each visible character; tags cost none. "Hi" and "!" make three steps,
  // and a closing tag after the last character adds no fourth. Characters count as a whole
  // whatever their number of UTF-8 bytes, so the emoji's four bytes appear together.
  const std::vector<std::pair<std::string, Steps>> cases = {
      {"<color=#FF0000>Hi</color>!",
       {"<color=#FF0000>H</color>", "<color=#FF0000>Hi</color>", "<color=#FF0000>Hi</color>!"}},
      {"<b><color=#00FF00>ok</color></b>",
       {"<b><color=#00FF00>o</color></b>", "<b><color=#00FF00>ok</color></b>"}},
      {"<size=40>A</size>", {"<size=40>A</size>"}},
      {"<i>x</i>", {"<i>x</i>"}},
      {"<u>ab</u>", {"<u>a", "<u>ab"}},  // no closer for a tag it does not know
      {"a<", {"a", "a<"}},                 // "<" last is a visible character
      {"", {}},
      {"卫星😀", {"卫", "卫星", "卫星😀"}},
  };
  for (const auto& [content, steps] : cases) EXPECT_EQ(All(content), steps) << content;
}

TEST(TypeWriterSteps, AnUnterminatedTagIsTakenAndThenTypedAgain) {
  // "<ab" has no ">": the tag run is appended (and left open), then typing goes on from "a".
  const Steps steps = All("<ab");
  // The "<" is not typed a second time, so only "a" and "b" make steps: "<ab" plus "a", then "<ab"
  // plus "ab".
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0], "<aba");
  EXPECT_EQ(steps[1], "<abab");
}

// Fixture with the typer and the text on one object. The typer is given no reference to the text,
// so sharing the object is what connects them.
class TypeWriterTextTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    auto* go = engine::GameObject::Create("typer");
    text = go->AddComponent<engine::Text>();
    typer = go->AddComponent<TypeWriterText>();
  }
  engine::Text* text = nullptr;
  TypeWriterText* typer = nullptr;
  // Shared by all callbacks from Count and never reset, so later expectations within a test add to
  // the earlier ones.
  int completed = 0;
  TypeWriterText::Done Count() {
    std::string padding(32, '.');  // a heap-held capture, as script callbacks are
    return [this, padding] { ++completed; };
  }
};

TEST_F(TypeWriterTextTest, NVisibleCharactersTakeNStepsOfTheInterval) {
  // A quarter of a second is exact in binary, so the steps below land on the interval without
  // rounding. "a" shows at 0, "ab" at 0.25, "abc" at 0.5 and "abcd" at 0.75; completion follows at
  // 4 x 0.25 = 1 second.
  typer->typerSpaceTime = 0.25f;
  typer->SetText("abcd", Count());
  EXPECT_TRUE(typer->IsTyping());
  EXPECT_EQ(text->text, "a") << "the first step shows at once";
  Step(0.25);
  EXPECT_EQ(text->text, "ab");
  Step(0.25);
  Step(0.25);
  EXPECT_EQ(text->text, "abcd");
  EXPECT_EQ(completed, 0);
  Step(0.25);
  EXPECT_EQ(completed, 1) << "n x interval after the start";
  EXPECT_FALSE(typer->IsTyping());

  // The callback is kept after completion, so showing the text directly runs it once more.
  typer->SetTextDirectly();
  EXPECT_EQ(completed, 2) << "SetTextDirectly completes again";
}

TEST_F(TypeWriterTextTest, AnEmptyTextCompletesAtOnceAndANewTextAbandonsTheOld) {
  // Completes inside the call, with no frame run.
  typer->SetText("", Count());
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(typer->IsTyping());

  int first = 0;
  typer->SetText("long text", [&first] { ++first; });
  Step(0.5);
  // Replaces a text that is still being typed; its single visible character shows at once, already
  // with its closing tag.
  typer->SetText("<b>x</b>", Count());
  EXPECT_EQ(text->text, "<b>x</b>");
  RunFrames(120);
  EXPECT_EQ(first, 0) << "the abandoned text never completes";
  EXPECT_EQ(completed, 2);
}

TEST_F(TypeWriterTextTest, SetTextDirectlyShowsTheWholeTextAndStopsTyping) {
  typer->SetText("<color=red>slow</color>", Count());
  typer->SetTextDirectly();
  EXPECT_EQ(text->text, "<color=red>slow</color>");
  EXPECT_FALSE(typer->IsTyping());
  EXPECT_EQ(completed, 1);
  // Gives a typing run left over from SetText the time to complete a second time, which must not
  // happen.
  RunFrames(200);
  EXPECT_EQ(completed, 1);
}

TEST_F(TypeWriterTextTest, ScriptsUseEveryMember) {
  InstallCore();
  InstallWidgets();
  script::State lua;
  script::Bindings::RegisterAll(lua);
  lua.DoString(R"(
    tw = GameObject.Find('typer'):GetComponent('TypeWriterText')
    tw.typerSpaceTime = 0.1
    done = 0
    tw:SetText('hey', function() done = done + 1 end)
    assert(tw.IsTyping)
  )");
  // Has to cover 3 characters x 0.1 s.
  RunFrames(30);
  EXPECT_SCRIPT_OK(lua, "assert(done == 1 and not tw.IsTyping)");
  // Assigning onComplete replaces the function given to SetText, so done goes from 1 to 11 and not
  // to 12.
  EXPECT_SCRIPT_OK(lua, "tw.onComplete = function() done = done + 10 end; tw:SetTextDirectly(); assert(done == 11)");
  EXPECT_SCRIPT_OK(lua, "local t = tw:TypeWriterString('ab'); tw:StartCoroutine(t); assert(tw.IsTyping)");
  EXPECT_SCRIPT_ERROR(lua, "tw.IsTyping = false", "read-only");
  // The coroutine started above shows its first step at once, with no frame run since.
  EXPECT_EQ(text->text, "a");
}

}  // namespace
}  // namespace vantaro
