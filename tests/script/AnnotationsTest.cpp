// Annotation files from the registry: every declared member once, with its kind and its types; the
// text is a Lua chunk that parses.
#include "script/Annotations.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "script/Lua.h"

namespace {

// Small types covering many kinds of member are registered, the registry describes itself, and the
// generated text is searched for exact lines. Describe picks the text of one module, and Count
// turns a search into a check that a line occurs a given number of times. The same text is then
// compiled by a bare Lua state, so it has to be valid Lua as well as contain the right lines.
enum class Mood { Calm = 1, Busy = 7 };

struct Gauge {
  double level = 0;
  std::string label;
  static inline int made = 0;
  double Fill(double amount) { return level += amount; }
  bool Fill(const std::string&) { return false; }
  // The optional argument should come out as "Mood?", and the tuple as two separate return lines.
  std::tuple<bool, int> Read(std::optional<Mood>) const { return {true, 1}; }
  double twice() const { return level * 2; }
};
struct Dial : Gauge {
  std::vector<Gauge*> others;
};
// Registered as "Gauge.Part" in one test and "Odd" in the other: the script name comes from the
// registration, not from the C++ type.
struct Part {
  int n = 0;
};

// A raw function has no C++ signature to take types from, so its entry is expected to read "...".
// The 0 is its number of Lua results.
int RawProbe(lua_State*) { return 0; }

// Gives an empty string when no module matches, which callers must rule out before trusting a
// count of zero.
std::string Describe(script::State& state, const std::string& module) {
  for (const auto& file : script::DescribeSurface(state))
    if (file.module == module) return file.text;
  return {};
}

size_t Count(const std::string& text, const std::string& line) {
  size_t n = 0;
  // Resumes one character after each hit, so overlapping matches count too.
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

TEST(Annotations, EveryMemberOnceWithItsKindAndTypes) {
  script::State state;
  script::Class<Gauge>(state, "Gauge")
      .Constructor(script::Ctor<Gauge>(), [](double level) { return std::make_shared<Gauge>(Gauge{level, "", }); })
      .Field("level", &Gauge::level)
      .Property("twice", &Gauge::twice)
      .Property("label", [](const Gauge& g) { return g.label; }, [](Gauge& g, const std::string& v) { g.label = v; })
      .Method("Fill", [](Gauge& g, double a) { return g.Fill(a); }, [](Gauge& g, const std::string& s) { return g.Fill(s); })
      .Method("Read", &Gauge::Read)
      .StaticField("made", &Gauge::made)
      .StaticMethod("Make", [] { return Gauge{}; })
      .RawMethod("Raw", &RawProbe)
      .Operator(script::Op::Add, [](const Gauge& a, double b) { return Gauge{a.level + b, ""}; },
                [](double a, const Gauge& b) { return Gauge{a + b.level, ""}; });
  // Fill and the other inherited members must not be repeated here; naming the base is enough.
  script::Class<Dial>(state, "Dial").Base<Gauge>().Field("others", &Dial::others);
  script::Class<Part>(state, "Gauge.Part").Field("n", &Part::n);
  script::Enum<Mood>(state, "Mood", {{"Calm", Mood::Calm}, {"Busy", Mood::Busy}});
  // The pointer parameter is expected as "Dial?" because it may be null, while the enum passed by
  // value stays "Mood".
  script::Function(state, "Probe", [](Mood m, Dial* d) -> std::optional<std::string> { return d ? std::nullopt : std::optional<std::string>(std::to_string(int(m))); });

  const std::string text = Describe(state, "engine");
  ASSERT_FALSE(text.empty());
  // Entries of several lines also pin the order within a member. Fill's first overload supplies
  // the param and return lines, and its second becomes an overload line above the function. Add is
  // registered with the number on either side, yet its operator line must occur once.
  const std::vector<std::pair<std::string, size_t>> expected = {
      {"---@class Gauge\n", 1},
      {"---@field level number\n", 1},
      {"---@field twice number read-only\n", 1},
      {"---@field label string\n", 1},
      {"---@overload fun(): Gauge\n", 1},
      {"---@overload fun(a1: number): Gauge\n", 1},
      {"---@operator add(number): Gauge\n", 1},
      {"Gauge = {}\n", 1},
      {"---@type integer\nGauge.made = nil\n", 1},
      {"---@return Gauge\nfunction Gauge.Make() end\n", 1},
      {"---@param a1 number\n---@return number\n---@overload fun(self: Gauge, a1: string): boolean\nfunction Gauge:Fill(a1) end\n", 1},
      {"---@param a1 Mood?\n---@return boolean\n---@return integer\nfunction Gauge:Read(a1) end\n", 1},
      {"---@param ... any\nfunction Gauge:Raw(...) end\n", 1},
      {"---@class Dial : Gauge\n---@field others Gauge[]\nDial = {}\n", 1},
      {"---@class Gauge.Part\n---@field n integer\nGauge.Part = {}\n", 1},
      {"---@enum Mood\nMood = {\n", 1},
      {"  Busy = 7,\n", 1},
      {"  Calm = 1,\n", 1},
      {"---@param a1 Mood\n---@param a2 Dial?\n---@return string?\nfunction Probe(a1, a2) end\n", 1},
      {"---@param a1 any\n---@return boolean\nfunction IsNull(a1) end\n", 1},
  };
  for (const auto& [line, times] : expected) EXPECT_EQ(Count(text, line), times) << line << "\nin:\n" << text;
  // Members appear once: inherited ones only on the class that declared them, the nested class
  // not as a function of its outer class.
  EXPECT_EQ(Count(text, "Fill("), 1u);
  EXPECT_EQ(Count(text, "Dial:Fill"), 0u);
  EXPECT_EQ(Count(text, "function Gauge.Part"), 0u);

  // Loading compiles the chunk without running it, so this state needs neither libraries nor
  // bindings.
  lua_State* L = luaL_newstate();
  const int status = luaL_loadbuffer(L, text.data(), text.size(), "=annotations");
  EXPECT_EQ(status, LUA_OK) << lua_tostring(L, -1);
  lua_close(L);
}

TEST(Annotations, OddNamesStayValidLua) {
  script::State state;
  // One name is a Lua keyword and the other contains a space, so neither can follow a dot and both
  // must be written as quoted keys.
  script::Class<Part>(state, "Odd").Field("end", &Part::n).StaticMethod("two words", [] { return 1; });
  const std::string text = Describe(state, "engine");
  EXPECT_NE(text.find("---@field [\"end\"] integer"), std::string::npos) << text;
  EXPECT_NE(text.find("Odd[\"two words\"] = function() end"), std::string::npos) << text;
  lua_State* L = luaL_newstate();
  EXPECT_EQ(luaL_loadbuffer(L, text.data(), text.size(), "=annotations"), LUA_OK) << lua_tostring(L, -1);
  lua_close(L);
}

}  // namespace
