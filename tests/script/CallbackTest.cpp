// Lua functions as C++ callbacks: every callback shape, errors logged without unwinding, the
// lifetime tied to the State, equality, and the multicast list.
#include "script/Callback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/Texture2D.h"
#include "engine/log/Log.h"
#include "engine/time/DateTime.h"
#include "engine/register_lua.h"
#include "script/Lua.h"
#include "tests/script/ScriptTesting.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using script::Callback;
using script::CallbackList;
using script::State;

// A C++ holder the script hands its functions to, like the components do.
struct Holder {
  Callback<void()> none;
  Callback<void(std::string)> text;
  Callback<void(bool)> flag;
  Callback<void(double)> number;
  Callback<void(int64_t)> integer;
  Callback<void(bool, bool)> flags;
  Callback<void(engine::DateTime)> date;
  Callback<void(engine::Texture2D*)> texture;
  // The one callback here with a result, so the tests use it to see what a caller gets when
  // nothing valid comes back.
  Callback<int(int, int)> sum;
  // A std::function field takes a script function just as a Callback does.
  std::function<void(const std::string&)> plain;
  CallbackList<> timers;
  CallbackList<bool> pauses;
};

class CallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = std::make_unique<State>();
    engine::InstallEngine();
    engine::RegisterEngineLua(*state);
    script::Class<Holder>(*state, "Holder")
        .StaticProperty("Instance", [this] { return &holder; })
        .Field("none", &Holder::none)
        .Field("text", &Holder::text)
        .Field("flag", &Holder::flag)
        .Field("number", &Holder::number)
        .Field("integer", &Holder::integer)
        .Field("flags", &Holder::flags)
        .Field("date", &Holder::date)
        .Field("texture", &Holder::texture)
        .Field("sum", &Holder::sum)
        .Field("plain", &Holder::plain)
        .Field("timers", &Holder::timers)
        .Method("RegTimer", [](Holder& h, Callback<void()> cb) { h.timers.Add(std::move(cb)); })
        .Method("RemoveTimer", [](Holder& h, Callback<void()> cb) { return h.timers.Remove(cb); })
        .Method("RegPause", [](Holder& h, Callback<void(bool)> cb) { h.pauses.Add(std::move(cb)); })
        .Method("Run", [](Holder&, Callback<void(int)> cb, int value) { cb(value); });
    // H refers to the fixture's own holder, so what a script assigns is at once visible to C++.
    state->DoString("H = Holder.Instance log = {}");
  }

  // Reads the global "joined", not the log table; a test must first have its script join the
  // entries into that string.
  std::string Log() { return script::GetGlobal<std::string>(*state, "joined"); }

  Holder holder;
  // Declared after holder and so destroyed before it, which means the callbacks left in holder
  // outlive their State. The pointer lets a test end the State early.
  std::unique_ptr<State> state;
};

TEST_F(CallbackTest, EveryShapeReachesTheScript) {
  state->DoString(R"(
    local function add(x) log[#log + 1] = tostring(x) end
    H.none = function() add('none') end
    H.text = function(s) add('text ' .. s) end
    H.flag = function(b) add(b) end
    H.number = function(n) add(n) end
    H.integer = function(i) add(math.type(i)) end
    H.flags = function(a, b) add(tostring(a) .. '/' .. tostring(b)) end
    H.date = function(dt) add(dt.Year .. '-' .. dt.Month) end
    H.texture = function(t) add(t.width .. 'x' .. t.height) end
    H.sum = function(a, b) return a + b end
    H.plain = function(s) add('plain ' .. s) end
  )");
  holder.none();
  holder.text("卫星");
  holder.flag(true);
  holder.number(2.5);
  // The script records math.type, so this checks that an int64_t arrives as a Lua integer and not
  // as a float.
  holder.integer(7);
  holder.flags(true, false);
  holder.date(engine::DateTime(2024, 3, 9));
  // The texture lives only around the call, so the script reads its size at once and keeps no
  // reference.
  auto* texture = engine::New<engine::Texture2D>(4, 2);
  holder.texture(texture);
  engine::Object::DestroyImmediate(texture);
  holder.plain("p");
  EXPECT_EQ(holder.sum(2, 3), 5);
  state->DoString("joined = table.concat(log, ',')");
  // The entries follow the order of the calls. The month is a plain number, hence "2024-3" without
  // padding, and sum is missing because it returns its value instead of logging.
  EXPECT_EQ(Log(), "none,text 卫星,true,2.5,integer,true/false,2024-3,4x2,plain p");
}

TEST_F(CallbackTest, NilMeansNoCallbackAndCallingNothingDoesNothing) {
  state->DoString("H.text = nil");
  EXPECT_FALSE(holder.text);
  EXPECT_TRUE(holder.text.empty());
  // An empty std::function would throw here; an empty Callback returns quietly.
  holder.text("ignored");
  EXPECT_EQ(holder.sum(1, 2), 0);  // empty: a default result
  // A wrong type is refused at the assignment, with the field named, rather than at some later
  // call.
  EXPECT_SCRIPT_ERROR(*state, "H.text = 5", "bad value for 'Holder.text' (function expected, got number)");
}

TEST_F(CallbackTest, AScriptErrorInACallbackIsLoggedAndTheCallerGoesOn) {
  LogCapture log;
  // explode is a named global function so that its name can be looked for in the traceback.
  state->DoString("function explode() error('kaboom') end H.none = function() explode() end H.sum = function() error('no sum') end");
  holder.none();
  EXPECT_EQ(holder.sum(1, 1), 0);
  ASSERT_EQ(log.Count(LogLevel::Error), 2u);
  const std::string first = log.Lines()[0].text;
  EXPECT_NE(first.find("kaboom"), std::string::npos) << first;
  EXPECT_NE(first.find("stack traceback:"), std::string::npos) << first;
  // The failing function shows up only if the traceback is taken before the Lua stack unwinds.
  EXPECT_NE(first.find("explode"), std::string::npos) << first;
  // The state is still usable.
  EXPECT_EQ(script::Eval<int>(*state, "return 1 + 1"), 2);
  // A wrong result type is logged too, and the default comes back.
  state->DoString("H.sum = function() return 'x' end");
  // 'x' does not convert to int, so the caller gets 0 and the error count goes from two to three.
  EXPECT_EQ(holder.sum(1, 1), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

TEST_F(CallbackTest, CallbacksDieWithTheirState) {
  state->DoString("calls = 0 H.none = function() calls = calls + 1 end H:RegTimer(H.none)");
  // The copy shares the script function with the field, and both must notice when the State
  // closes.
  Callback<void()> kept = holder.none;
  kept();
  EXPECT_EQ(script::GetGlobal<int>(*state, "calls"), 1);
  EXPECT_TRUE(kept);
  state->Close();
  EXPECT_FALSE(kept);
  kept();  // does nothing, touches nothing
  // The list still has its entry, but that entry is now empty, so invoking it runs nothing.
  holder.timers.Invoke();
  EXPECT_EQ(holder.sum(4, 5), 0);
  // Until now the State was closed but still existed. After this, a call through kept must not
  // touch the destroyed object.
  state.reset();
  kept();
  holder.none = nullptr;  // releasing after the State is gone is safe
  holder.timers.Clear();
}

TEST_F(CallbackTest, DroppedCallbacksReleaseTheirFunctions) {
  // Each assignment drops the previous callback; its registry slot is reused, not piled up.
  const int before = script::Eval<int>(*state, "return #debug.getregistry()");
  state->DoString("for i = 1, 2000 do H.none = function() return i end end");
  holder.none = nullptr;
  // The length of the registry stands for the slots in use. If dropped callbacks kept theirs, 2000
  // assignments would add about 2000; a growth of two is allowed.
  EXPECT_LE(script::Eval<int>(*state, "return #debug.getregistry()"), before + 2);
}

TEST_F(CallbackTest, PushedBackAsTheSameFunction) {
  state->DoString("f = function() end H.none = f");
  // Reading the field gives back the original function, not a wrapper, so scripts can compare it.
  EXPECT_TRUE(script::Eval<bool>(*state, "return rawequal(H.none, f)"));
  EXPECT_TRUE(script::Eval<bool>(*state, "H.text = nil return H.text == nil"));
  // A C++ callable becomes a Lua function.
  holder.text = [this](std::string s) { holder.number(static_cast<double>(s.size())); };
  // The call crosses the boundary twice: Lua calls the C++ lambda through H.text, which calls the
  // Lua function in H.number with the string's size, 4.
  state->DoString("got = 0 H.number = function(n) got = n end H.text('abcd')");
  EXPECT_EQ(script::GetGlobal<int>(*state, "got"), 4);
}

TEST_F(CallbackTest, ListsKeepOrderAndDuplicatesAndRemoveTheLastEqual) {
  state->DoString(R"(
    order = {}
    function a() order[#order + 1] = 'a' end
    function b() order[#order + 1] = 'b' end
    H:RegTimer(a) H:RegTimer(b) H:RegTimer(a)
  )");
  EXPECT_EQ(holder.timers.size(), 3u);
  holder.timers.Invoke();
  state->DoString("joined = table.concat(order) order = {}");
  EXPECT_EQ(Log(), "aba");
  // Equality is that of the Lua function, so a fresh Callback made from a matches the stored ones.
  // The last match goes: a, b, a becomes a, b, where removing the first would leave b, a.
  EXPECT_TRUE(script::Eval<bool>(*state, "return H:RemoveTimer(a)"));  // a separate conversion of a
  holder.timers.Invoke();
  state->DoString("joined = table.concat(order) order = {}");
  EXPECT_EQ(Log(), "ab");
  // A new function is a different value even with an empty body, so nothing matches and the result
  // is false.
  EXPECT_FALSE(script::Eval<bool>(*state, "return H:RemoveTimer(function() end)"));
  // Writing the field replaces the whole list; nil clears it.
  state->DoString("H.timers = b");
  EXPECT_EQ(holder.timers.size(), 1u);
  // The field accepts a table of functions as well as a single one, and keeps duplicates.
  state->DoString("H.timers = {a, b, a}");
  EXPECT_EQ(holder.timers.size(), 3u);
  state->DoString("H.timers = nil");
  EXPECT_TRUE(holder.timers.empty());
  holder.timers.Invoke();  // empty: nothing happens
}

TEST_F(CallbackTest, EntriesAddedWhileInvokingRunNextTime) {
  state->DoString(R"(
    n = 0
    H:RegPause(function(p) n = n + 1 H:RegPause(function() n = n + 100 end) end)
  )");
  // The entry sets n to 1 and adds a second one, which must wait for the next round; run at once,
  // it would make n 101.
  holder.pauses.Invoke(true);
  EXPECT_EQ(script::GetGlobal<int>(*state, "n"), 1);
  holder.pauses.Invoke(false);
  // The first entry raises n to 2 and adds a third, then the second adds 100, giving 102. Had the
  // third run too, n would be 202.
  EXPECT_EQ(script::GetGlobal<int>(*state, "n"), 102);
}

TEST_F(CallbackTest, CallbacksFromInsideCoroutines) {
  LogCapture log;
  // A bound call inside a coroutine makes, calls and drops a callback; errors stay in the coroutine.
  EXPECT_TRUE(script::Eval<bool>(*state, R"(
    local co = coroutine.create(function()
      local got
      H:Run(function(v) got = v end, 5)
      coroutine.yield(got)
      H:Run('not a function', 1)
    end)
    local ok1, v = coroutine.resume(co)
    local ok2, err = coroutine.resume(co)
    collectgarbage()
    return ok1 and v == 5 and not ok2 and err:find('function expected', 1, true) ~= nil)"));
  // A callback cannot yield across C++: the attempt is logged as its error.
  state->DoString("co = coroutine.wrap(function() H:Run(function() coroutine.yield() end, 1) return 'done' end)");
  // The failed yield ends inside the callback, so Run returns normally and the coroutine goes on
  // to its own return.
  EXPECT_EQ(script::Eval<std::string>(*state, "return co()"), "done");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "attempt to yield"));
}

TEST(CallbackList, CppEntriesCompareByCopy) {
  std::vector<int> seen;
  // Lambdas cannot be compared, so equality rests on copies of one Callback: the entries made from
  // one match it, and two does not.
  Callback<void(int)> one = [&](int v) { seen.push_back(v); };
  Callback<void(int)> two = [&](int v) { seen.push_back(v * 10); };
  CallbackList<int> list;
  list += one;
  list += two;
  list += one;
  // An empty callback is not stored, so the size stays at three.
  list.Add(nullptr);  // nothing
  EXPECT_EQ(list.size(), 3u);
  list(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 10, 1}));
  // Takes out the later copy of one and leaves one, two, so the call with 2 records 2 and then 20.
  EXPECT_TRUE(list.Remove(one));
  list -= Callback<void(int)>([](int) {});  // equal to nothing in the list
  seen.clear();
  list(2);
  EXPECT_EQ(seen, (std::vector<int>{2, 20}));
  // Two empty callbacks are equal, however they were made empty.
  EXPECT_TRUE(Callback<void()>() == Callback<void()>(nullptr));
  EXPECT_FALSE(one == two);
}

}  // namespace
