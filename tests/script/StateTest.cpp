// script::State: running chunks, error texts with tracebacks, calls by name, module searchers,
// print, and closing (also from inside a call).
#include "script/State.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/log/Log.h"
#include "script/Lua.h"
#include "tests/script/ScriptTesting.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using script::ScriptError;
using script::State;

TEST(State, RunsChunksAndKeepsGlobals) {
  State s;
  s.DoString("x = 40 + 2");
  EXPECT_EQ(script::GetGlobal<int>(s, "x"), 42);
  EXPECT_EQ(script::Eval<std::string>(s, "return ('ab'):rep(3)"), "ababab");
  EXPECT_FALSE(s.TryDoString("y = x * 2").has_value());
  EXPECT_EQ(script::GetGlobal<int>(s, "y"), 84);
}

TEST(State, ErrorsCarryMessagePositionAndTraceback) {
  State s;
  s.DoString("function inner() error('boom') end\nfunction outer() inner() end");
  try {
    s.DoString("outer()", "chunk");
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    // error() prefixes the position of the function that called it. That is inner, compiled by the
    // first DoString without a name, so this match also relies on the default chunk name being
    // "chunk".
    EXPECT_EQ(e.message(), "[string \"chunk\"]:1: boom");
    EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
    EXPECT_NE(e.traceback().find("in function 'inner'"), std::string::npos) << e.traceback();
    EXPECT_NE(std::string(e.what()).find("boom\nstack traceback:"), std::string::npos);
  }
  // The non-throwing form gives the same full text.
  const auto text = s.TryDoString("outer()", "chunk");
  ASSERT_TRUE(text.has_value());
  // rfind with start 0 can match only at the beginning, so this is a prefix test: nothing may
  // stand before the position, and the traceback follows the message directly.
  EXPECT_EQ(text->rfind("[string \"chunk\"]:1: boom\nstack traceback:", 0), 0u) << *text;
}

TEST(State, SyntaxErrorsAndNonStringErrors) {
  State s;
  const auto syntax = s.TryDoString("x = = 1", "chunk");
  ASSERT_TRUE(syntax.has_value());
  EXPECT_NE(syntax->find("[string \"chunk\"]:1:"), std::string::npos);
  EXPECT_SCRIPT_ERROR(s, "error({})", "(error object is a table value)");
  EXPECT_SCRIPT_ERROR(s, "error(setmetatable({}, {__tostring = function() return 'custom' end}))", "custom");
  // Binary chunks are refused: only source text runs.
  const std::string binary = script::Eval<std::string>(s, "return string.dump(function() return 1 end)");
  // value_or("") turns a chunk that ran into an empty text, in which find fails, so bytecode that
  // runs fails the test.
  EXPECT_NE(s.TryDoString(binary).value_or("").find("attempt to load a binary chunk"), std::string::npos);
}

TEST(State, CallGlobalByPlainAndDottedName) {
  State s;
  // The two functions add 1 and 10, so a total of 11 shows that each ran exactly once.
  s.DoString("calls = 0 function OnPresseReturn() calls = calls + 1 end GameStart = {OnLogin = function() calls = calls + 10 end}");
  s.CallGlobal("OnPresseReturn");
  s.CallGlobal("GameStart.OnLogin");
  EXPECT_EQ(script::GetGlobal<int>(s, "calls"), 11);
  EXPECT_EQ(script::Call<int>(s, "math.max", 3, 9, 4), 9);
  try {
    s.CallGlobal("Missing");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_NE(e.message().find("attempt to call a nil value (global 'Missing')"), std::string::npos) << e.what();
  }
  // Nope is nil, so the lookup already fails at the step to Deeper, before there is a value to
  // call.
  EXPECT_THROW(s.CallGlobal("Nope.Deeper"), ScriptError);
}

TEST(State, SearcherComesFirstAndServesRequire) {
  State s;
  // Main requires ui.Login while it is itself being loaded, so the searcher is entered again from
  // a running module. In a module chunk, ... starts with the name given to require, hence
  // 'login:ui.Login'.
  std::map<std::string, std::string> sources = {{"Main", "return {name = 'main', dep = require('ui.Login')}"},
                                                {"ui.Login", "local name = ... return 'login:' .. name"}};
  std::vector<std::string> asked;
  s.AddSearcher([&](const std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    auto it = sources.find(name);
    if (it == sources.end()) return std::nullopt;
    return it->second;
  });
  // Lua starts with four searchers of its own, so five means exactly one was added.
  EXPECT_TRUE(script::Eval<bool>(s, "local f = package.searchers[1] return f ~= nil and #package.searchers == 5"));
  s.DoString("m = require 'Main'");
  EXPECT_EQ(script::Eval<std::string>(s, "return m.name .. '|' .. m.dep"), "main|login:ui.Login");
  // Cached by require: the searcher is not asked again.
  s.DoString("require 'Main'");
  EXPECT_EQ(asked, (std::vector<std::string>{"Main", "ui.Login"}));

  // A later searcher goes after the first one, still before the standard ones.
  s.AddSearcher([](const std::string& name) -> std::optional<std::string> {
    if (name == "second") return "return 2";
    return std::nullopt;
  });
  EXPECT_EQ(script::Eval<int>(s, "return require 'second'"), 2);
  // The first searcher was asked for 'second' as well and returned nullopt, which is what lets
  // require move on to the later one.
  EXPECT_EQ(asked.back(), "second");
}

TEST(State, MissingModuleAndFailingSearcher) {
  State s;
  s.DisableFileSearchers();
  s.AddSearcher([](const std::string& name) -> std::optional<std::string> {
    // A C++ exception thrown during the search has to reach the script as an error that keeps its
    // text.
    if (name == "bad") throw std::runtime_error("script table is not loaded");
    if (name == "broken") return "return = 1";
    return std::nullopt;
  });
  const std::string missing = scripttest::ErrorOf(s, "require 'nothing'");
  EXPECT_NE(missing.find("module 'nothing' not found:"), std::string::npos) << missing;
  EXPECT_NE(missing.find("no module 'nothing' in the script loader"), std::string::npos) << missing;
  EXPECT_EQ(missing.find("no file"), std::string::npos) << "file searchers are disabled: " << missing;
  EXPECT_SCRIPT_ERROR(s, "require 'bad'", "script table is not loaded");
  EXPECT_SCRIPT_ERROR(s, "require 'broken'", "error loading module 'broken' from the script loader");
  // package.preload still works.
  EXPECT_EQ(script::Eval<int>(s, "package.preload.pre = function() return 7 end return require 'pre'"), 7);
}

TEST(State, PrintGoesToTheLog) {
  LogCapture log;
  State s;
  s.DoString("print('a', 1, true, nil)");
  // The trailing nil must be printed too, so the arguments have to be counted rather than read up
  // to the first nil.
  EXPECT_TRUE(log.Has(LogLevel::Info, "a\t1\ttrue\tnil"));
}

TEST(State, ClosedStateRefusesWork) {
  State s;
  s.DoString("x = 1");
  s.Close();
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.L(), nullptr);
  EXPECT_THROW(s.DoString("x = 2"), ScriptError);
  EXPECT_TRUE(s.TryDoString("x = 2").has_value());
  // print is a standard global, so the failure comes from the closed state and not from an unknown
  // name.
  EXPECT_THROW(s.CallGlobal("print"), ScriptError);
  s.Close();  // a second close does nothing
}

TEST(State, ClosingFromInsideACallWaitsForTheCallToReturn) {
  auto s = std::make_unique<State>();
  // The callback destroys the State whose DoString is still on the stack. The table and loop that
  // follow in the chunk make the interpreter allocate memory after that point, and error('after')
  // gives the expected ScriptError.
  script::Function(*s, "DropEnvironment", [&s] { s.reset(); });
  // Taken before the call, because s is null afterwards and the last two checks still need the
  // core.
  auto core = s->core();
  // The chunk goes on after the State is gone; the runtime is freed when the call returns.
  EXPECT_THROW(s->DoString("DropEnvironment() local t = {} for i = 1, 100 do t[i] = i end error('after')"), ScriptError);
  EXPECT_EQ(s, nullptr);
  EXPECT_TRUE(core->closed);
  EXPECT_EQ(core->L, nullptr);
}

}  // namespace
