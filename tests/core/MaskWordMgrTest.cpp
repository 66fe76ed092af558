// The sensitive-word check: the list algorithm's answers, and the indexed form giving the same
// answer as the word-by-word form on random inputs.
#include "core/MaskWordMgr.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/GameLaunch.h"
#include "core/register_lua.h"
#include "engine/io/Files.h"
#include "engine/register_lua.h"
#include "script/Bindings.h"
#include "script/State.h"
#include "tests/script/ScriptTesting.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

// The fixture turns the filter on through GameLaunch and takes the static word list away again
// afterwards, so no test inherits the words of an earlier one. An expectation made through Check
// also compares filter with FilterPlain on the same input.
class MaskWordMgrTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  MaskWordMgrTest() { GameLaunch::Instance()->isNeedMaskWord = true; }
  // The list is static and outlives the fixture. nullopt restores the "no list" state, which
  // differs from an empty list and which the start-up test expects before its first Step.
  ~MaskWordMgrTest() override { MaskWordMgr::SetFilters(std::nullopt); }

  static void Words(std::vector<std::string> words) { MaskWordMgr::SetFilters(std::move(words)); }
  // Both forms; they must agree.
  static bool Check(const std::string& text, int deep, bool checkOnly = true, bool trim = false,
                    const std::string& mask = "*") {
    const bool fast = MaskWordMgr::filter(text, deep, checkOnly, trim, mask);
    // A disagreement is recorded without ending the test, so the caller's own expectation still
    // runs on the value returned.
    EXPECT_EQ(fast, MaskWordMgr::FilterPlain(text, deep, checkOnly, trim, mask)) << text << " deep " << deep;
    return fast;
  }
};

TEST_F(MaskWordMgrTest, TheMatchRuleOfTheList) {
  Words({"bad"});
  struct Case {
    const char* text;
    int deep;
    bool match;
  };
  // `deep` limits each gap between neighbouring letters, not their sum: "b--a--d" has gaps of 2
  // and 2 and matches at 2, while the gap of 3 in "b--a---d" fails. Order counts too, so "dab"
  // fails even at 5.
  const Case cases[] = {
      {"so bad", 0, true},  {"b a d", 0, false}, {"b a d", 1, true}, {"BAD", 0, true},   {"", 0, false},
      {"ba d", 0, false},   {"b--a--d", 2, true}, {"b--a---d", 2, false}, {"dab", 5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.text, c.deep), c.match) << c.text << " deep " << c.deep;
    EXPECT_EQ(Check(c.text, c.deep, false), c.match) << c.text << " (masking)";
  }
  // Greedy: the first a is taken, its b is too far, and no later a is tried.
  Words({"ab"});
  EXPECT_FALSE(Check("a..ab", 0));
  EXPECT_TRUE(Check("a.b", 1));
}

TEST_F(MaskWordMgrTest, ListPiecesAreKeptExactlyAndTheMaskIsRemovedFromWords) {
  // Only "}" separates pieces. Spaces and line breaks stay in the words, and a closing "}" leaves
  // an empty last piece.
  EXPECT_EQ(MaskWordMgr::Split("bad}wo rd}\nx}"), (std::vector<std::string>{"bad", "wo rd", "\nx", ""}));
  Words(MaskWordMgr::Split(" bad}"));
  EXPECT_FALSE(Check("bad", 0)) << "the leading space is part of the word";
  EXPECT_TRUE(Check("a bad", 0));
  // With the mask "*", the first word becomes "bad" and the second becomes empty.
  Words({"b*a*d", "*"});
  EXPECT_TRUE(Check("bad", 0)) << "the masking text is taken out of each word";
  EXPECT_FALSE(Check("***", 0)) << "a word that was only the mask is skipped";
  Words({"卫星"});
  EXPECT_TRUE(Check("看卫x星", 1));
  EXPECT_FALSE(Check("  ", 0, true, true));
}

TEST_F(MaskWordMgrTest, SwitchedOffOrWithoutAListTheAnswerIsFalse) {
  MaskWordMgr::SetFilters(std::nullopt);
  EXPECT_FALSE(MaskWordMgr::filter("bad", 0, true, false, "*"));
  EXPECT_TRUE(log().Contains("没有屏蔽字库！"));
  Words({"bad"});
  GameLaunch::Instance()->isNeedMaskWord = false;
  // Without this, the message logged by the call above would fail the check that a switched-off
  // filter logs nothing.
  log().Clear();
  EXPECT_FALSE(MaskWordMgr::filter("bad", 0, true, false, "*"));
  EXPECT_TRUE(log().Lines().empty());
  // The switch goes back on first, so the throw is shown for a call that would otherwise search
  // the list.
  GameLaunch::Instance()->isNeedMaskWord = true;
  EXPECT_THROW(MaskWordMgr::filter("bad", 0, true, false, ""), std::invalid_argument);
}

TEST_F(MaskWordMgrTest, TheComponentLoadsTheBuiltInListWhenItStarts) {
  engine::fs::CreateDirectories(packaged() + "/Resources");
  engine::fs::WriteText(packaged() + "/Resources/MaskWord.txt", "bad}ugly}");
  MaskWordMgr::Instance();
  EXPECT_FALSE(MaskWordMgr::filters()) << "loaded at the start step";
  Step();
  ASSERT_TRUE(MaskWordMgr::filters());
  EXPECT_EQ(*MaskWordMgr::filters(), (std::vector<std::string>{"bad", "ugly", ""}));
  EXPECT_TRUE(MaskWordMgr::filter("so UGLY", 0, true, false, "*"));
}

TEST_F(MaskWordMgrTest, TheIndexedFormAgreesWithTheWordByWordFormOnRandomInputs) {
  std::mt19937 rng(7);
  const std::u8string alphabet = u8"abcAB .x卫星";
  // Each piece is a whole UTF-8 character, so no input is cut inside one. The small set, with both
  // letter cases, makes matches frequent.
  const std::vector<std::string> pieces = {"a", "b", "c", "A", "B", " ", ".", "x", "卫", "星"};
  auto random = [&](int maxLength) {
    std::string s;
    const int n = std::uniform_int_distribution<int>(0, maxLength)(rng);
    for (int i = 0; i < n; ++i) s += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
    return s;
  };
  int matches = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> words;
    for (int i = 0; i < 20; ++i) words.push_back(random(4));
    Words(words);
    for (int t = 0; t < 20; ++t) {
      const std::string text = random(30);
      const int deep = std::uniform_int_distribution<int>(0, 3)(rng);
      const bool trim = (t % 2) == 0;
      // Within four texts, t % 2 and t % 3 give all four pairings of trim and checkOnly. "#" is
      // not among the pieces, so removing the mask leaves the words unchanged.
      matches += Check(text, deep, (t % 3) == 0, trim, "#") ? 1 : 0;
    }
  }
  // There are 300 * 20 = 6000 checks, so the two bounds demand more than 500 of each answer.
  EXPECT_GT(matches, 500) << "the inputs exercise both answers";
  EXPECT_LT(matches, 5500);
}

TEST_F(MaskWordMgrTest, ScriptsCallTheFilter) {
  Words({"bad"});
  InstallCore();
  script::State lua;
  script::Bindings::RegisterAll(lua);
  EXPECT_SCRIPT_OK(lua, "assert(MaskWordMgr.filter('so bad', 0, true, false, '*') == true)");
  EXPECT_SCRIPT_OK(lua, "assert(MaskWordMgr.filter('b a d', 0, false, true, '*') == false)");
  // The std::invalid_argument thrown for an empty mask reaches the script as an error carrying its
  // text.
  EXPECT_SCRIPT_ERROR(lua, "MaskWordMgr.filter('bad', 0, true, false, '')", "replace_str must not be empty");
}

}  // namespace
}  // namespace vantaro
