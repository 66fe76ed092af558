// The JSON record reader/writer over declared fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/Json.h"

namespace json = engine::json;
using engine::FieldList;
using engine::OrderedMap;

namespace {

// Smallest record used here: one integer and one string map. Its map type keeps insertion order,
// which the first test depends on.
struct Manifest {
  int64_t resVersion = 0;
  OrderedMap<std::string, std::string> fileList;
  static void DeclareFields(FieldList<Manifest>& f) {
    f("resVersion", &Manifest::resVersion)("fileList", &Manifest::fileList);
  }
};

// The gap before 7 matters: an enum is written as its underlying number, so Careful appears as 7
// in the round-trip text, where a position in the list would give 2.
enum class Mode { Off = 0, Fast = 1, Careful = 7 };

struct Item {
  std::string id;
  int count = 1;
  static void DeclareFields(FieldList<Item>& f) { f("id", &Item::id)("count", &Item::count); }
  // Lets the tests compare a whole Item, or a vector of them, with one EXPECT_EQ.
  bool operator==(const Item&) const = default;
};

// Holds one member for each kind of value the round-trip test covers. A new member needs an entry
// in DeclareFields and, at the same position, in the expected text of EveryFieldTypeRoundTrips.
struct Everything {
  bool flag = false;
  int32_t i32 = 0;
  int64_t i64 = 0;
  uint8_t u8 = 0;
  float f = 0;
  double d = 0;
  Mode mode = Mode::Off;
  std::string text;
  engine::Vector2 v2;
  engine::Vector2Int v2i;
  engine::Vector3 v3;
  engine::Quaternion q;
  engine::Color color;
  engine::Rect rect;
  std::vector<int> numbers;
  std::vector<Item> items;
  std::optional<int> maybe;
  std::map<std::string, int> sorted;
  json::Value raw;
  Item nested;
  // The order of these calls is the order in which members are written; each call returns
  // something callable, so declarations chain.
  static void DeclareFields(FieldList<Everything>& f) {
    f("flag", &Everything::flag)("i32", &Everything::i32)("i64", &Everything::i64)("u8", &Everything::u8);
    f("f", &Everything::f)("d", &Everything::d)("mode", &Everything::mode)("text", &Everything::text);
    f("v2", &Everything::v2)("v2i", &Everything::v2i)("v3", &Everything::v3)("q", &Everything::q);
    f("color", &Everything::color)("rect", &Everything::rect)("numbers", &Everything::numbers);
    f("items", &Everything::items)("maybe", &Everything::maybe)("sorted", &Everything::sorted);
    f("raw", &Everything::raw)("nested", &Everything::nested);
  }
};

// Private state behind getters and setters, and a derived type taking over its base's list.
class Settings {
 public:
  int volume() const { return volume_; }
  // Negative volumes become 0. Reading through this setter rather than into volume_ is what the
  // property test detects.
  void SetVolume(int v) { volume_ = v < 0 ? 0 : v; }
  const std::string& name() const { return name_; }
  void SetName(const std::string& n) { name_ = n; }
  static void DeclareFields(FieldList<Settings>& f) {
    // Each property pairs a getter, used when writing, with a setter, used when reading, so the
    // private members need no direct access.
    f("volume", &Settings::volume, &Settings::SetVolume)("name", &Settings::name, &Settings::SetName);
  }

 private:
  int volume_ = 5;
  std::string name_ = "default";
};

struct LoudSettings : Settings {
  bool loud = true;
  // Inherit comes first, so volume and name are written ahead of loud.
  static void DeclareFields(FieldList<LoudSettings>& f) { f.Inherit<Settings>()("loud", &LoudSettings::loud); }
};

// A record that contains itself.
struct TreeNode {
  std::string name;
  // A vector may be declared with the still incomplete TreeNode as its element type, which lets
  // the record nest by value without pointers.
  std::vector<TreeNode> children;
  static void DeclareFields(FieldList<TreeNode>& f) { f("name", &TreeNode::name)("children", &TreeNode::children); }
};

struct Port {
  int port = 80;
  std::string host = "localhost";
  // Declares host before port, the reverse of the member order, so written text shows that the
  // declaration order decides.
  static void DeclareFields(FieldList<Port>& f) { f("host", &Port::host)("port", &Port::port); }
};

}  // namespace

TEST(JsonRecord, WritesCompactInDeclaredAndMapOrderAndReadsBackTheSame) {
  Manifest m;
  m.resVersion = 42;
  // The keys go in unsorted on purpose: a sorted map would write alpha.ab first and fail the exact
  // comparison below.
  m.fileList.insert("zeta.ab", "c1");
  m.fileList.insert("alpha.ab", "a2");
  m.fileList.insert("ui/main.ab", "ABC");
  const std::string text = json::Write(m);
  EXPECT_EQ(text, R"({"resVersion":42,"fileList":{"zeta.ab":"c1","alpha.ab":"a2","ui/main.ab":"ABC"}})");

  // The added newline checks that whitespace after the closing brace is accepted, whereas other
  // trailing text is an error in a later test.
  Manifest back = json::Read<Manifest>(text + "\n");
  EXPECT_EQ(back.resVersion, 42);
  EXPECT_EQ(back.fileList, m.fileList);
  // ASSERT stops the test here on a wrong size, so the indexing below cannot run past the end.
  ASSERT_EQ(back.fileList.size(), 3u);
  EXPECT_EQ(back.fileList.entries()[0].first, "zeta.ab");
  EXPECT_EQ(back.fileList.entries()[2].first, "ui/main.ab");
  EXPECT_EQ(json::Write(back), text);
}

TEST(JsonRecord, MissingNullAndUnknownMembersKeepTheDefaults) {
  Manifest m = json::Read<Manifest>(R"({"resVersion":3})");
  EXPECT_EQ(m.resVersion, 3);
  EXPECT_TRUE(m.fileList.empty());

  // An unknown member is skipped even when it holds nested data, and null for a plain string
  // leaves "localhost" in place instead of emptying it.
  Port p = json::Read<Port>(R"({"extra":{"deep":[1,2]},"host":null,"other":true})");
  EXPECT_EQ(p.port, 80);
  EXPECT_EQ(p.host, "localhost");

  Port empty = json::Read<Port>("{}");
  EXPECT_EQ(empty.port, 80);

  // A nested record keeps the defaults of the members it lacks.
  Everything e = json::Read<Everything>(R"({"nested":{"id":"x"},"items":[{"id":"a"},{"count":4}]})");
  EXPECT_EQ(e.nested, (Item{"x", 1}));
  // Every element starts from a default Item: the first lacks count and gets 1, the second lacks
  // id and keeps its default id with count 4.
  EXPECT_EQ(e.items, (std::vector<Item>{{"a", 1}, {"", 4}}));
}

TEST(JsonRecord, TextThatIsNotAJsonObjectRaises) {
  // The inputs mix broken or cut-off JSON, valid JSON whose top level is no object, and a complete
  // object followed by more text. The last group fails although its first part could be read.
  for (const char* bad : {"", "   ", "not json", "{", R"({"resVersion":})", "[1,2]", "3", "\"text\"", "null",
                          R"({"resVersion":3} trailing)", R"({"resVersion":3}{})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(json::Read<Manifest>(bad), json::JsonError);
    std::string error;
    // TryRead reports the same failures without throwing: it returns an empty optional and puts
    // the reason in the string passed to it.
    EXPECT_FALSE(json::TryRead<Manifest>(bad, &error).has_value());
    EXPECT_FALSE(error.empty());
  }
  try {
    json::Read<Manifest>("[1]");
    FAIL();
  } catch (const json::JsonError& e) {
    EXPECT_STREQ(e.what(), "expected a JSON object, got array");
  }
  try {
    json::Read<Manifest>("{oops}");
    FAIL();
  } catch (const json::JsonError& e) {
    // Only the start of the parser's message is compared, so its further wording may change.
    // Columns count from 1: the brace is column 1 and the unquoted "o" is column 2.
    EXPECT_NE(std::string(e.what()).find("not valid JSON: parse error at line 1, column 2"), std::string::npos)
        << e.what();
  }
  // A leading byte-order mark is tolerated.
  EXPECT_EQ(json::Read<Manifest>("\xEF\xBB\xBF{\"resVersion\":9}").resVersion, 9);
}

// Error messages start with the path to the failing member: a dot before a map key or nested
// member, and an index in brackets for an array element. A wrong number is quoted by value, other
// kinds only by name.
TEST(JsonRecord, MembersOfTheWrongKindAreNamedInTheError) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"resVersion":"3"})", "resVersion: expected an integer, got string"},
      {R"({"resVersion":2.5})", "resVersion: expected an integer, got the number 2.5"},
      {R"({"fileList":{"a":"1","b":3}})", "fileList.b: expected a string, got the number 3"},
      {R"({"fileList":["a"]})", "fileList: expected an object, got array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      json::Read<Manifest>(c.text);
      // ADD_FAILURE, unlike FAIL, does not return, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const json::JsonError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  try {
    json::Read<Everything>(R"({"items":[{"id":"a"},{"count":"many"}]})");
    ADD_FAILURE();
  } catch (const json::JsonError& e) {
    // Array indexes count from 0, so the second item is items[1]; the first one is valid and is
    // passed over.
    EXPECT_STREQ(e.what(), "items[1].count: expected an integer, got string");
  }
  // The next three values lie just outside or well beyond their types: int32_t ends at 2147483647
  // and uint8_t holds 0 to 255. They must raise rather than wrap, as 256 would to 0.
  EXPECT_THROW(json::Read<Everything>(R"({"i32":3000000000})"), json::JsonError);
  EXPECT_THROW(json::Read<Everything>(R"({"u8":256})"), json::JsonError);
  EXPECT_THROW(json::Read<Everything>(R"({"u8":-1})"), json::JsonError);
  // What counts is whether the value is whole, not how it is spelled: 7.0 is accepted where 2.5
  // was refused above.
  EXPECT_EQ(json::Read<Everything>(R"({"i32":7.0})").i32, 7);  // an integral number in float form
  // A number its member cannot hold would be written back as null and lost.
  EXPECT_THROW(json::Read<Everything>(R"({"f":1e60})"), json::JsonError);
  // The range check also reaches the components of math values: a float ends near 3.4e38, so -1e39
  // does not fit.
  EXPECT_THROW(json::Read<Everything>(R"({"v3":{"x":0,"y":-1e39,"z":0}})"), json::JsonError);
  // A double ends near 1.8e308, so 1e400 is out of range even for the widest floating member.
  EXPECT_THROW(json::Read<Everything>(R"({"d":1e400})"), json::JsonError);
  // The largest float itself must pass the range check. Its shortest decimal form, 3.4028235e38,
  // is slightly above the exact value, so a strict comparison made in double could refuse it.
  Everything largest;
  largest.f = std::numeric_limits<float>::max();
  EXPECT_EQ(json::Read<Everything>(json::Write(largest)).f, std::numeric_limits<float>::max());
}

TEST(JsonRecord, NonAsciiTextIsWrittenAsItIsAndControlCharactersEscaped) {
  Port p;
  p.host = "名字 \"q\"\\\n\t\x01";
  const std::string text = json::Write(p);
  EXPECT_EQ(text, "{\"host\":\"名字 \\\"q\\\"\\\\\\n\\t\\u0001\",\"port\":80}");
  EXPECT_EQ(json::Read<Port>(text).host, p.host);
  // Escaped input reads as the characters it names.
  EXPECT_EQ(json::Read<Port>(R"({"host":"\u540d\u5b57"})").host, "名字");
}

TEST(JsonRecord, EveryFieldTypeRoundTrips) {
  Everything e;
  e.flag = true;
  e.i32 = -7;
  // This is 2^53 + 1; a detour through double would turn it into 9007199254740992.
  e.i64 = 9007199254740993;  // beyond double precision
  e.u8 = 255;
  // Must be written as 0.1. Widening the float to double first would print 0.10000000149011612.
  e.f = 0.1f;
  e.d = 0.1;
  e.mode = Mode::Careful;
  e.text = "t";
  e.v2 = {1.5f, -2};
  e.v2i = {-9999, -9999};
  e.v3 = {1, 2, 3};
  e.q = {0, 0.70710677f, 0, 0.70710677f};
  e.color = {1, 0.5f, 0.25f, 1};
  e.rect = {0, 0, 1920, 1080};
  e.numbers = {3, 1, 2};
  e.items = {{"a", 2}};
  e.maybe = 5;
  // Given as b, a but written as a, b, since std::map sorts its keys, in contrast to the
  // OrderedMap of Manifest.
  e.sorted = {{"b", 2}, {"a", 1}};
  e.raw = json::Parse(R"({"any":[1,"two",null]})");
  e.nested = {"n", 3};

  const std::string text = json::Write(e);
  // The exact text fixes the member order and the number format: whole floats keep a decimal
  // point, as in -2.0, while integers have none.
  EXPECT_EQ(text,
            R"({"flag":true,"i32":-7,"i64":9007199254740993,"u8":255,"f":0.1,"d":0.1,"mode":7,"text":"t",)"
            R"("v2":{"x":1.5,"y":-2.0},"v2i":{"x":-9999,"y":-9999},"v3":{"x":1.0,"y":2.0,"z":3.0},)"
            R"("q":{"x":0.0,"y":0.70710677,"z":0.0,"w":0.70710677},"color":{"r":1.0,"g":0.5,"b":0.25,"a":1.0},)"
            R"("rect":{"x":0.0,"y":0.0,"width":1920.0,"height":1080.0},"numbers":[3,1,2],)"
            R"("items":[{"id":"a","count":2}],"maybe":5,"sorted":{"a":1,"b":2},"raw":{"any":[1,"two",null]},)"
            R"("nested":{"id":"n","count":3}})");

  Everything back = json::Read<Everything>(text);
  // Writing the copy again compares all fields at once; the checks after it look at values where a
  // lost digit or a wrong type would matter most.
  EXPECT_EQ(json::Write(back), text);
  EXPECT_EQ(back.i64, e.i64);
  EXPECT_EQ(back.f, 0.1f);
  EXPECT_EQ(back.mode, Mode::Careful);
  EXPECT_EQ(back.q.y, e.q.y);
  EXPECT_EQ(back.raw, e.raw);

  // Optional: null clears it; a math value with members missing keeps the others.
  back = json::Read<Everything>(R"({"maybe":null,"v3":{"y":4}})");
  EXPECT_FALSE(back.maybe.has_value());
  EXPECT_EQ(back.v3.x, 0.0f);
  EXPECT_EQ(back.v3.y, 4.0f);
}

TEST(JsonRecord, PropertiesGoThroughTheSettersAndBaseListsAreInherited) {
  LoudSettings s = json::Read<LoudSettings>(R"({"volume":-3,"loud":false})");
  EXPECT_EQ(s.volume(), 0);  // the setter clamps
  EXPECT_EQ(s.name(), "default");
  EXPECT_FALSE(s.loud);
  s.SetName("x");
  // The stored volume is the clamped 0, and the base's members come before the derived one.
  EXPECT_EQ(json::Write(s), R"({"volume":0,"name":"x","loud":false})");

  // ReadInto overlays on what the object holds.
  json::ReadInto(R"({"name":"y"})", s);
  EXPECT_EQ(s.name(), "y");
  // Still false although the default is true, so the overlay did not reset members that the text
  // lacks.
  EXPECT_FALSE(s.loud);
}

TEST(JsonRecord, ReadEachReportsFailingFieldsAndReadsTheRest) {
  Port p;
  // Differs from both the default 80 and the input, so the later check can tell a kept value from
  // a reset one.
  p.port = 1;
  std::vector<std::string> reports;
  engine::FieldReadContext ctx;
  // Where Read throws, ReadEach hands each field's error to the callback, leaves that field alone
  // and returns the number of failures.
  int failed = engine::FieldsOf<Port>().ReadEach(json::Parse(R"({"host":"h","port":"x"})"), &p, ctx,
                                                 [&](const engine::FieldError& e) { reports.push_back(e.what()); });
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(p.host, "h");
  EXPECT_EQ(p.port, 1);  // kept
  EXPECT_EQ(reports, std::vector<std::string>{"port: expected an integer, got string"});
}

TEST(JsonRecord, RecursiveRecordsRoundTrip) {
  // Three levels deep, with empty children lists spelled out, because the writer emits [] instead
  // of dropping the member.
  const std::string text =
      R"({"name":"root","children":[{"name":"a","children":[]},)"
      R"({"name":"b","children":[{"name":"c","children":[]}]}]})";
  TreeNode root = json::Read<TreeNode>(text);
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[1].children[0].name, "c");
  EXPECT_EQ(json::Write(root), text);
  // Containing itself by value does not count as holding refs, and the query has to finish on a
  // list that leads back to itself.
  EXPECT_FALSE(engine::FieldsOf<TreeNode>().hasRefs());
}
