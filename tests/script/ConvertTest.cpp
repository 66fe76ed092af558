// Conversions between C++ values and Lua values, through bound functions and globals.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/time/DateTime.h"
#include "engine/register_lua.h"
#include "script/Lua.h"
#include "tests/script/ScriptTesting.h"

namespace {

using script::State;

// Each test opens a fresh Lua state, binds small C++ lambdas or sets globals, runs a Lua snippet,
// and compares the result or the error text with what is expected. Many go through BindEcho, whose
// bound function takes a T and hands it back, so one call exercises both directions of a
// conversion. The enumerators of Mode leave gaps, so an enum converted by position instead of by
// number would show.
enum class Mode : int32_t { Off = 0, Slow = 3, Fast = 7 };

// Echo(x) returns x converted to T and back.
template <class T>
void BindEcho(State& s, const char* name) {
  script::Function(s, name, [](T value) { return value; });
}

TEST(Convert, ScalarsRoundTrip) {
  State s;
  BindEcho<int64_t>(s, "I64");
  BindEcho<int32_t>(s, "I32");
  BindEcho<uint8_t>(s, "U8");
  BindEcho<double>(s, "F64");
  BindEcho<float>(s, "F32");
  BindEcho<bool>(s, "Flag");
  // math.maxinteger is 2^63 - 1, which a double cannot hold and would round to 2^63, so this fails
  // if an integer passes through a float on the way.
  EXPECT_EQ(script::Eval<int64_t>(s, "return I64(math.maxinteger)"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(script::Eval<int64_t>(s, "return I64(math.mininteger)"), std::numeric_limits<int64_t>::min());
  // A float with a whole value is accepted for an integer parameter and comes back as an integer.
  // math.type is needed to see that, because 3 == 3.0 is true in Lua.
  EXPECT_TRUE(script::Eval<bool>(s, "return math.type(I64(3.0)) == 'integer'"));
  EXPECT_EQ(script::Eval<int32_t>(s, "return I32(-5)"), -5);
  EXPECT_DOUBLE_EQ(script::Eval<double>(s, "return F64(0.1)"), 0.1);
  EXPECT_FLOAT_EQ(script::Eval<float>(s, "return F32(2.5)"), 2.5f);
  EXPECT_TRUE(script::Eval<bool>(s, "return Flag(true)"));
  EXPECT_FALSE(script::Eval<bool>(s, "return Flag(false)"));

  // Mismatches name the argument, the function and both types.
  EXPECT_SCRIPT_ERROR(s, "I64('x')", "bad argument #1 to 'I64' (number expected, got string)");
  // Unlike 3.0 above, 2.5 has a fraction, so it is refused rather than truncated.
  EXPECT_SCRIPT_ERROR(s, "I64(2.5)", "bad argument #1 to 'I64' (number has no integer representation)");
  // 2^40 is a float in Lua, but its value 1099511627776 is whole, so it gets past the integer
  // check and fails on the range of int32_t.
  EXPECT_SCRIPT_ERROR(s, "I32(2^40)", "number out of range");
  EXPECT_SCRIPT_ERROR(s, "U8(-1)", "number out of range");
  EXPECT_SCRIPT_ERROR(s, "Flag(nil)", "boolean expected, got nil");
  // A missing argument is reported as "no value", distinct from the explicit nil of the line
  // above.
  EXPECT_SCRIPT_ERROR(s, "F64()", "number expected, got no value");
}

TEST(Convert, TextsAreBytesAsTheyAre) {
  State s;
  BindEcho<std::string>(s, "Text");
  script::Function(s, "Length", [](std::string_view text) { return text.size(); });
  // In UTF-8 the three symbols take three bytes each and the space one, so Length counts 10 bytes
  // for 4 characters.
  const std::string utf8 = "卫星 ✓";
  script::SetGlobal(s, "g", utf8);
  EXPECT_EQ(script::Eval<std::string>(s, "return Text(g)"), utf8);
  EXPECT_EQ(script::Eval<size_t>(s, "return Length(g)"), utf8.size());
  // The doubled backslash leaves \0 for Lua to decode. The text is then a, a zero byte and b, and
  // a length of 3 shows that reading does not stop at the zero.
  EXPECT_EQ(script::Eval<size_t>(s, "return Length('a\\0b')"), 3u);
  EXPECT_EQ(script::Eval<std::string>(s, "return Text(12)"), "12");  // numbers read as texts
  EXPECT_SCRIPT_ERROR(s, "Text(nil)", "string expected, got nil");
}

TEST(Convert, OptionalsBytesListsAndMaps) {
  State s;
  script::Function(s, "Maybe", [](std::optional<std::string> text) { return text ? "some:" + *text : std::string("none"); });
  script::Function(s, "MaybeBack", [](bool give) { return give ? std::optional<int>(5) : std::nullopt; });
  EXPECT_EQ(script::Eval<std::string>(s, "return Maybe()"), "none");
  EXPECT_EQ(script::Eval<std::string>(s, "return Maybe(nil)"), "none");
  EXPECT_EQ(script::Eval<std::string>(s, "return Maybe('x')"), "some:x");
  EXPECT_TRUE(script::Eval<bool>(s, "return MaybeBack(false) == nil and MaybeBack(true) == 5"));

  BindEcho<std::vector<uint8_t>>(s, "Bytes");
  // The expected string is given its length, 3, because its first byte is zero and a plain C
  // string would end there.
  EXPECT_EQ(script::Eval<std::string>(s, "return Bytes('\\0\\1\\255')"), std::string("\0\1\xff", 3));
  // Bytes are also read from a table of numbers, yet go back as a Lua string: 104 and 105 are 'h'
  // and 'i'.
  EXPECT_EQ(script::Eval<std::string>(s, "return Bytes({104, 105})"), "hi");
  // 300 raises an error instead of wrapping to 44.
  EXPECT_SCRIPT_ERROR(s, "Bytes({300})", "outside 0..255");

  script::Function(s, "Squares", [](int n) {
    std::vector<int> out;
    for (int i = 1; i <= n; ++i) out.push_back(i * i);
    return out;
  });
  // Element 0 of the vector becomes index 1 in Lua, so Squares(3) arrives as {1, 4, 9}.
  EXPECT_TRUE(script::Eval<bool>(s, "local t = Squares(3) return #t == 3 and t[1] == 1 and t[3] == 9"));
  BindEcho<std::vector<std::string>>(s, "Names");
  EXPECT_EQ(script::Eval<std::vector<std::string>>(s, "return Names({'a', 'b'})"), (std::vector<std::string>{"a", "b"}));
  // The position in the message counts from 1, as the script does.
  EXPECT_SCRIPT_ERROR(s, "Names({'a', {}})", "element 2 is not a string");
  EXPECT_SCRIPT_ERROR(s, "Names('a')", "table expected, got string");

  BindEcho<std::map<std::string, int>>(s, "Ages");
  const auto ages = script::Eval<std::map<std::string, int>>(s, "return Ages({ann = 3, bob = 4})");
  EXPECT_EQ(ages, (std::map<std::string, int>{{"ann", 3}, {"bob", 4}}));
  BindEcho<std::unordered_map<int, std::vector<int>>>(s, "Groups");
  // Conversions nest: the integer key 7 maps to a list, whose second element is 2.
  EXPECT_TRUE(script::Eval<bool>(s, "local g = Groups({[7] = {1, 2}}) return g[7][2] == 2"));
}

TEST(Convert, EnumsAreIntegersWithNamedTables) {
  State s;
  script::Enum<Mode>(s, "Mode", {{"Off", Mode::Off}, {"Slow", Mode::Slow}, {"Fast", Mode::Fast}});
  script::Function(s, "Next", [](Mode m) { return m == Mode::Slow ? Mode::Fast : Mode::Slow; });
  // A plain 3 is accepted where a Mode is expected: it equals Slow, so Next returns Fast, which is
  // 7.
  EXPECT_TRUE(script::Eval<bool>(s, "return Mode.Fast == 7 and Next(Mode.Slow) == Mode.Fast and Next(3) == 7"));
  EXPECT_EQ(script::Eval<Mode>(s, "return 9"), static_cast<Mode>(9));  // values outside the names pass through
  // A misspelt member raises an error, where an ordinary table would yield nil.
  EXPECT_SCRIPT_ERROR(s, "return Mode.Medium", "Mode has no member 'Medium'");
  EXPECT_SCRIPT_ERROR(s, "Mode.Fast = 1", "Mode.Fast is read-only");
  // The table refuses writes but can still be iterated: 0 + 3 + 7 gives 10.
  EXPECT_EQ(script::Eval<int>(s, "local n = 0 for k, v in pairs(Mode) do n = n + v end return n"), 10);
}

TEST(Convert, ValueTypesAreCopiedInAndOut) {
  State s;
  engine::InstallEngine();
  engine::RegisterEngineLua(s);
  engine::Vector3 v(1, 2, 3);
  script::SetGlobal(s, "v", v);
  s.DoString("v.x = 10");
  EXPECT_FLOAT_EQ(v.x, 1.0f);  // the script has its own copy
  EXPECT_FLOAT_EQ(script::GetGlobal<engine::Vector3>(s, "v").x, 10.0f);
  // Reading back gives a copy too.
  auto copy = script::GetGlobal<engine::Vector3>(s, "v");
  copy.y = 99;
  EXPECT_FLOAT_EQ(script::Eval<float>(s, "return v.y"), 2.0f);
  EXPECT_FLOAT_EQ(copy.y, 99.0f);

  const engine::DateTime dt(2024, 3, 9, 8, 30, 0);
  script::SetGlobal(s, "dt", dt);
  EXPECT_EQ(script::GetGlobal<engine::DateTime>(s, "dt"), dt);
  // v holds a Vector3, so asking for a DateTime throws instead of reinterpreting its contents.
  EXPECT_THROW(script::GetGlobal<engine::DateTime>(s, "v"), script::ScriptError);
}

}  // namespace
