// The free-form JSON value and the ordered map.
#include <gtest/gtest.h>

#include <string>

#include "engine/json/OrderedMap.h"
#include "engine/json/Value.h"

namespace json = engine::json;

TEST(JsonValue, ParsesAndDumpsKeepingMemberOrder) {
  // The text is already in the writer's own form, with no spaces and the exponent as e-07, so it
  // can be compared unchanged. The keys are not sorted, and the last number is the largest
  // unsigned 64-bit value.
  const std::string text = R"({"z":1,"a":[true,false,null],"m":{"y":"s","b":-2.5e-07},"big":18446744073709551615})";
  json::Value v = json::Parse(text);
  EXPECT_EQ(v.Dump(), text);
  ASSERT_EQ(v.members().size(), 4u);
  EXPECT_EQ(v.members()[0].key, "z");
  EXPECT_EQ(v["a"].size(), 3u);
  EXPECT_TRUE(v["a"][2].isNull());
  EXPECT_EQ(v["m"]["y"].AsString(), "s");
  EXPECT_DOUBLE_EQ(v["m"]["b"].AsDouble(), -2.5e-7);
  EXPECT_EQ(v["big"].AsUInt64(), UINT64_MAX);
  // The value fits no signed 64-bit integer, so this throws instead of turning into -1.
  EXPECT_THROW(v["big"].AsInt64(), json::JsonError);
  // Reading accessors never insert.
  EXPECT_TRUE(v["missing"]["deeper"][3].isNull());
  EXPECT_EQ(v.members().size(), 4u);
}

TEST(JsonValue, RepeatedKeysKeepTheFirstPlaceAndTheLastValue) {
  json::Value v = json::Parse(R"({"a":1,"b":2,"a":3})");
  // The second "a" overwrites the value but does not move the member behind "b".
  EXPECT_EQ(v.Dump(), R"({"a":3,"b":2})");
}

TEST(JsonValue, ScalarsConvertOnlyWhenExact) {
  EXPECT_EQ(json::Parse("3.0").AsInt(), 3);
  EXPECT_THROW(json::Parse("3.5").AsInt(), json::JsonError);
  // This is 2 to the power 32, one past what 32 bits can hold. Cutting it down to an int would
  // silently give 0.
  EXPECT_THROW(json::Parse("4294967296").AsInt(), json::JsonError);
  EXPECT_THROW(json::Parse("\"3\"").AsInt64(), json::JsonError);
  EXPECT_THROW(json::Parse("1").AsString(), json::JsonError);
  // AsString accepts strings and refuses a number, while ToText turns a number into text and
  // returns a string without its quotes.
  EXPECT_EQ(json::Parse("1").ToText(), "1");
  EXPECT_EQ(json::Parse("\"x\"").ToText(), "x");
  EXPECT_EQ(json::Value(1.0).Dump(), "1.0");
  EXPECT_EQ(json::Value(0.1f).Dump(), "0.1");
  // The product overflows to infinity, which JSON has no way to write, so it comes out as null.
  EXPECT_EQ(json::Value(1e300 * 1e300).Dump(), "null");
  // Numbers compare by value, whether or not they were written with a fraction.
  EXPECT_EQ(json::Parse("1"), json::Parse("1.0"));
}

TEST(JsonValue, BuildsObjectsAndArrays) {
  json::Value v;
  // The value starts as null and becomes an object with the first Set.
  v.Set("name", "名字");
  v.Set("n", 2);
  v.Set("name", "again");  // replaces in place
  // Set returns a reference to the stored member, so the pushes below change the list inside v.
  json::Value& list = v.Set("list", json::Value::EmptyArray());
  list.Push(1);
  list.Push(json::Value::EmptyObject());
  EXPECT_EQ(v.Dump(), R"({"name":"again","n":2,"list":[1,{}]})");
  EXPECT_EQ(v.Dump(2), "{\n  \"name\": \"again\",\n  \"n\": 2,\n  \"list\": [\n    1,\n    {}\n  ]\n}");
  EXPECT_TRUE(v.Erase("n"));
  EXPECT_FALSE(v.Erase("n"));
  json::Value number(3);
  // A number is not turned into an object the way a null is.
  EXPECT_THROW(number.Set("key", 1), json::JsonError);
}

TEST(JsonValue, RefusesMalformedAndTooDeepInputAndRepairsBadUtf8OnOutput) {
  // Covers empty and cut-off input, a trailing comma, single quotes, an incomplete literal, a byte
  // that is not UTF-8 and two values in a row.
  for (const char* bad : {"", "{", "[1,]", "{'a':1}", "nul", "\"\xff\"", "1 2"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(json::Parse(bad), json::JsonError);
    EXPECT_FALSE(json::TryParse(bad).has_value());
  }
  // 100,000 levels in a few hundred kilobytes: refused with one message, whatever the nesting.
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += R"({"a":)";
  objects += "1" + std::string(100000, '}');
  // 600 levels lie just beyond the limit and 100000 far beyond it. Arrays and objects are both
  // tried, since each kind of nesting must be counted.
  for (const std::string& deep : {std::string(600, '[') + std::string(600, ']'),
                                  std::string(100000, '[') + std::string(100000, ']'), objects}) {
    std::string error;
    EXPECT_FALSE(json::TryParse(deep, &error).has_value());
    // Searching backwards from position 0 can match at the start alone, so this checks the
    // beginning of the message and leaves the rest open.
    EXPECT_EQ(error.rfind("not valid JSON: nested too deeply", 0), 0u) << error;
  }
  // Together with the 600 levels above, this places the limit somewhere from 500 up to 599.
  std::string fine(500, '[');
  fine += std::string(500, ']');
  EXPECT_NO_THROW(json::Parse(fine));

  // The literal is split because b is a hex digit and would otherwise join the escape before it.
  // The lone 0xff becomes one replacement character, and the cut-off sequence at the end becomes
  // two, one for each of its bytes.
  json::Value bad(std::string("a\xff" "b\xe5\x90"));
  EXPECT_EQ(bad.Dump(), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

TEST(OrderedMap, KeepsInsertionOrderThroughReplaceAndErase) {
  engine::OrderedMap<std::string, int> m;
  m.insert("c", 1);
  m.insert("a", 2);
  m["b"] = 3;
  EXPECT_FALSE(m.insert("c", 9).second);  // present: unchanged
  m.insert_or_assign("a", 20);            // replaced in place
  EXPECT_EQ(m.at("c"), 1);
  EXPECT_EQ(m.erase("c"), 1u);
  EXPECT_EQ(m.erase("c"), 0u);
  m.insert("d", 4);
  std::string order;
  for (const auto& [k, v] : m) order += k + "=" + std::to_string(v) + " ";
  // With "c" gone the others close up. "a" keeps its place ahead of "b" although its value was
  // replaced later.
  EXPECT_EQ(order, "a=20 b=3 d=4 ");
  EXPECT_EQ(m.find(std::string_view("b"))->second, 3);  // look-up by view, after the erase shifted it
  EXPECT_EQ(m.find("zz"), m.end());
  engine::OrderedMap<std::string, int> copy = m;
  EXPECT_EQ(copy, m);
  EXPECT_EQ(copy.at("d"), 4);
}
