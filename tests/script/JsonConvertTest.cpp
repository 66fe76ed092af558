// JSON values into scripts and back, as the platform bridge hands analytics properties over.
#include "script/JsonConvert.h"

#include <gtest/gtest.h>

#include <string>

#include "script/Lua.h"
#include "script/LuaApi.h"

namespace {

using engine::json::Value;

std::string ReadDump(script::State& s, const char* expression, bool asObject = false) {
  luaL_dostring(s.L(), (std::string("return ") + expression).c_str());
  const int top = lua_gettop(s.L());
  const script::JsonReading how{.argument = 1};
  const Value value = asObject ? script::ReadJsonObject(s.L(), -1, how) : script::ReadJson(s.L(), -1, how);
  EXPECT_EQ(lua_gettop(s.L()), top) << expression;
  lua_settop(s.L(), 0);
  return value.Dump();
}

TEST(JsonConvert, ReadsScriptValues) {
  script::State s;
  EXPECT_EQ(ReadDump(s, "{3, 'x', true, 2.5}"), R"([3,"x",true,2.5])");
  // Keys sorted; numbers as texts; a table with holes or other keys is an object.
  EXPECT_EQ(ReadDump(s, "{b = 1, a = {c = 2.0}, [7] = 'seven'}"), R"({"7":"seven","a":{"c":2.0},"b":1})");
  EXPECT_EQ(ReadDump(s, "{[1] = 'a', [3] = 'c'}"), R"({"1":"a","3":"c"})");
  EXPECT_EQ(ReadDump(s, "{}"), "{}");
  // A sequence read as an object keeps its indices as keys.
  EXPECT_EQ(ReadDump(s, "{'a', 'b'}", true), R"({"1":"a","2":"b"})");
  // What JSON has no form for is its display text.
  EXPECT_EQ(ReadDump(s, "{f = print}").find("{\"f\":\"function"), 0u);
}

TEST(JsonConvert, RefusesOtherKeysAndEndlessNesting) {
  script::State s;
  s.DoString("loop = {} loop.self = loop  list = {} list[1] = list");
  const script::JsonReading how{.argument = 2, .tooDeep = "too deep", .badKey = "bad key"};
  for (const char* code : {"return {[true] = 1}", "return loop", "return list", "return {x = {[{}] = 1}}"}) {
    luaL_dostring(s.L(), code);
    const int top = lua_gettop(s.L());
    try {
      script::ReadJson(s.L(), -1, how);
      ADD_FAILURE() << code << " was read";
    } catch (const script::detail::ArgError& e) {
      EXPECT_EQ(e.index, 2) << code;
      EXPECT_TRUE(e.problem == "too deep" || e.problem == "bad key") << code << ": " << e.problem;
    }
    EXPECT_EQ(lua_gettop(s.L()), top) << code;
    lua_settop(s.L(), 0);
  }
}

TEST(JsonConvert, PushesJsonWithItsNumberKinds) {
  script::State s;
  const Value value = engine::json::Parse(R"({"n": 5, "f": 5.0, "e": 1e3, "big": 18446744073709551615, "list": [1, null, "x"],
                                       "o": {"k": false}})");
  script::PushJson(s.L(), value);
  lua_setglobal(s.L(), "v");
  EXPECT_TRUE(script::Eval<bool>(s,
                                 "return math.type(v.n) == 'integer' and math.type(v.f) == 'float' and v.e == 1000.0"
                                 " and math.type(v.e) == 'float' and math.type(v.big) == 'float'"
                                 " and v.list[1] == 1 and v.list[2] == nil and v.list[3] == 'x' and v.o.k == false"));
}

}  // namespace
