// The registrar: declared members only, fields and properties, statics, overloads, out arguments,
// exceptions as script errors, inheritance, and records held by value or shared.
#include "script/Registrar.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/time/DateTime.h"
#include "engine/register_lua.h"
#include "script/Lua.h"
#include "tests/script/ScriptTesting.h"

namespace {

using script::State;

// Both declared constructors raise `created`, while the implicit copy constructor does not, so
// copies go uncounted. `created` belongs to the process, not to a script state, and its value
// carries over from test to test.
struct Counter {
  int count = 0;
  std::string label = "counter";
  std::vector<int> history;
  static inline int created = 0;

  Counter() { ++created; }
  explicit Counter(std::string l) : label(std::move(l)) { ++created; }

  // Logs n as well as adding it, which lets a test tell a call of Add from a direct write to
  // count: count = 4 followed by Add(3) gives count 7 but a history of just {3}.
  int Add(int n) {
    count += n;
    history.push_back(n);
    return count;
  }
  std::string Describe() const { return label + ":" + std::to_string(count); }
  // Computed on each read with nothing stored behind it. The fixture binds it as a property
  // without a setter, so scripts can read it but assigning raises the read-only error.
  int doubled() const { return count * 2; }
  // Throws with C++ objects alive in the bound call (arguments, locals).
  void Save(const std::string& path, std::vector<std::string> lines) {
    // The number of lines ends up in the error text, so a test can see that both arguments
    // arrived: '/data/x' with two lines gives "disk full: /data/x2", and 'p' with an empty table
    // gives "disk full: p0".
    std::string buffer = path + std::to_string(lines.size());
    throw std::runtime_error("disk full: " + buffer);
  }
};

// Has to stay an aggregate: the fixture's factory builds it as Bundle{0, path}, which depends on
// the member order and on there being no constructor.
struct Bundle {
  int referenceCount = 0;
  std::string path;
};

// Kind is virtual and Perimeter is not, so together they show both that a bound base method
// dispatches to the override and that a plain base method works on a derived object's data.
struct Shape {
  virtual ~Shape() = default;
  int sides = 0;
  virtual std::string Kind() const { return "shape"; }
  int Perimeter(int side) const { return sides * side; }
  static int Count() { return 3; }
};

struct Square : Shape {
  // Sets the inherited field instead of declaring its own, so Shape::Perimeter works on a Square:
  // 4 sides of 3 give 12.
  Square() { sides = 4; }
  std::string Kind() const override { return "square"; }
  bool filled = false;
};

struct Service {
  int calls = 0;
  // One object for the whole process, built on the first call. The fixture does not reset `calls`,
  // so an increment made by one test is still there for later tests in the same run.
  static Service& Instance() {
    static Service service;
    return service;
  }
};

// A record (declared fields) inside another bound class.
struct Settings {
  int level = 1;
  static void DeclareFields(int&) {}
};
// Holds its Settings by value, so a script reference to `settings` points inside the Profile's own
// memory and is valid just as long as that Profile lives.
struct Profile {
  Settings settings;
};

// GoogleTest builds a new fixture for each test, so each one gets its own State with the classes
// bound afresh. Names and classes that one test adds, such as Api, do not reach the next; the C++
// statics Counter::created and Service::Instance() do.
class RegistrarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test, so in a full run this is called many times in one process. The
    // engine bindings of the next line supply the DateTime, Quaternion and Vector3 that some tests
    // use from Lua.
    engine::InstallEngine();
    engine::RegisterEngineLua(s);
    // `upper` is deliberately lopsided: the setter stores the text in label and the getter adds
    // "!", so writing 'pears' reads back as 'pears!'. That shows the accessors ran, not a plain
    // field access.
    script::Class<Counter>(s, "Counter")
        .Constructor(script::Ctor<Counter>(), script::Ctor<Counter, std::string>())
        .Field("count", &Counter::count)
        .Field("label", &Counter::label)
        .ReadOnlyField("history", &Counter::history)
        .Property("doubled", &Counter::doubled)
        .Property("upper", [](const Counter& c) { return c.label + "!"; }, [](Counter& c, std::string v) { c.label = v; })
        .Method("Add", &Counter::Add)
        .Method("Describe", &Counter::Describe)
        .Method("Save", &Counter::Save)
        .StaticField("created", &Counter::created);
    // Script-made Bundles are held by shared_ptr, which is what later lets C++ fetch one with
    // GetGlobal<std::shared_ptr<Bundle>> and share it with the script. A Bundle set by value
    // cannot be fetched that way.
    script::Class<Bundle>(s, "Bundle")
        .Constructor(script::SharedCtor<Bundle>(),
                     [](std::string path) { return std::make_shared<Bundle>(Bundle{0, std::move(path)}); })
        .Field("referenceCount", &Bundle::referenceCount)
        .Field("path", &Bundle::path);
    script::Class<Shape>(s, "Shape")
        .Field("sides", &Shape::sides)
        .Method("Kind", &Shape::Kind)
        .Method("Perimeter", &Shape::Perimeter)
        .StaticMethod("Count", &Shape::Count);
    // Only `filled` is declared here; sides, Kind, Perimeter and Count are reached through
    // Base<Shape>.
    script::Class<Square>(s, "Square").Base<Shape>().Constructor(script::Ctor<Square>()).Field("filled", &Square::filled);
    script::Class<Settings>(s, "Settings").Constructor(script::Ctor<Settings>()).Field("level", &Settings::level);
    // The two forms differ in how the object is held, not in its contents: Profile() makes one by
    // value, and Profile(1) ignores its number and makes one held by shared_ptr. The record test
    // at the end runs over both.
    script::Class<Profile>(s, "Profile")
        .Constructor(script::Ctor<Profile>(), [](int) { return std::make_shared<Profile>(); })
        .Field("settings", &Profile::settings);
    // No Constructor is declared, so calling Service() in a script is an error. Instance hands out
    // a pointer to the static object, so what a script writes through it changes the C++ singleton
    // and not a copy.
    script::Class<Service>(s, "Service")
        .StaticProperty("Instance", [] { return &Service::Instance(); })
        .Field("calls", &Service::calls);
  }

  State s;
};

// The first chunk takes count from 0 to 4 by assignment and to 7 through Add, then replaces the
// label 'apples' through the setter of `upper`. The checks below read that one object.
TEST_F(RegistrarTest, FieldsPropertiesAndMethods) {
  s.DoString(R"(
    c = Counter('apples')
    c.count = 4
    c:Add(3)
    c.upper = 'pears'
  )");
  EXPECT_EQ(script::Eval<int>(s, "return c.count"), 7);
  EXPECT_EQ(script::Eval<int>(s, "return c.doubled"), 14);
  EXPECT_EQ(script::Eval<std::string>(s, "return c:Describe()"), "pears:7");
  EXPECT_EQ(script::Eval<std::string>(s, "return c.upper"), "pears!");
  // The direct write count = 4 left no history entry, so Add's 3 is the only one. The vector's
  // element 0 is read at Lua's index 1.
  EXPECT_TRUE(script::Eval<bool>(s, "return #c.history == 1 and c.history[1] == 3"));
  EXPECT_EQ(script::Eval<std::string>(s, "return Counter().label"), "counter");
  // The script is about to overwrite a process-wide static, so its value is kept here and put back
  // at the end to leave other tests unaffected.
  const int before = Counter::created;
  s.DoString("Counter.created = 100");
  EXPECT_EQ(Counter::created, 100);
  Counter::created = before;
}

TEST_F(RegistrarTest, UndeclaredMembersRaiseErrorsNamingClassAndMember) {
  s.DoString("c = Counter()");
  EXPECT_SCRIPT_ERROR(s, "return c.cuont", "Counter has no member 'cuont'");
  // A plain Lua table would quietly gain a new key here. A bound object must refuse the write, or
  // a misspelt name would go unnoticed.
  EXPECT_SCRIPT_ERROR(s, "c.cuont = 1", "Counter has no member 'cuont'");
  EXPECT_SCRIPT_ERROR(s, "c:Missing()", "Counter has no member 'Missing'");
  EXPECT_SCRIPT_ERROR(s, "return Counter.Nothing", "Counter has no member 'Nothing'");
  EXPECT_SCRIPT_ERROR(s, "Counter.Nothing = 1", "Counter has no member 'Nothing'");
  // Keys that are not strings take the same path, with the number turned into text for the
  // message.
  EXPECT_SCRIPT_ERROR(s, "return c[1]", "Counter has no member '1'");
  // Declared but not writable.
  EXPECT_SCRIPT_ERROR(s, "c.doubled = 1", "Counter.doubled is read-only");
  // A table is the kind of value a vector could be made from, yet the error is about access and
  // not about conversion.
  EXPECT_SCRIPT_ERROR(s, "c.history = {}", "Counter.history is read-only");
  EXPECT_SCRIPT_ERROR(s, "c.Add = print", "Counter.Add is read-only");
  // Error texts carry the script position.
  EXPECT_SCRIPT_ERROR(s, "local x = 1\nreturn c.cuont", "[string \"chunk\"]:2: Counter has no member 'cuont'");
  // Instance members are not static members, and the reverse.
  EXPECT_SCRIPT_ERROR(s, "return Counter.count", "Counter has no member 'count'");
  // `created` was declared with StaticField, so it is reached through Counter and not through an
  // instance.
  EXPECT_SCRIPT_ERROR(s, "return c.created", "Counter has no member 'created'");
}

TEST_F(RegistrarTest, BadArgumentsAndSelf) {
  s.DoString("c = Counter()");
  // Arguments are numbered without self, so 'x' is #1 even though the colon call passes c ahead of
  // it.
  EXPECT_SCRIPT_ERROR(s, "c:Add('x')", "bad argument #1 to 'Counter.Add' (number expected, got string)");
  // A dot call passes no self, so the 5 lands in its place and is reported as a bad self, not as a
  // bad argument.
  EXPECT_SCRIPT_ERROR(s, "c.Add(5)", "Counter.Add: bad self (Counter expected, got number)");
  EXPECT_SCRIPT_ERROR(s, "c.Add(Bundle(), 5)", "Counter.Add: bad self (Counter expected, got Bundle)");
  // Methods are reachable from the class table, with self given first.
  EXPECT_SCRIPT_ERROR(s, "Counter.Add(5, 1)", "Counter.Add: bad self (Counter expected, got number)");
  // The result 2 also shows that the refused calls above never reached Counter::Add, as count was
  // still 0.
  EXPECT_EQ(script::Eval<int>(s, "return Counter.Add(c, 2)"), 2);
  EXPECT_SCRIPT_ERROR(s, "c.count = 'many'", "bad value for 'Counter.count' (number expected, got string)");
  // With several forms there is no single argument to blame, so the message lists the types that
  // were given. Counter's forms take nothing or one string.
  EXPECT_SCRIPT_ERROR(s, "Counter(1, 2, 3)", "no form of 'Counter' takes (number, number, number)");
  EXPECT_SCRIPT_ERROR(s, "Service()", "Service cannot be constructed from scripts");
}

// Covers both ways out of Save's exception: caught inside the script by pcall, and uncaught, where
// the text comes back to C++ with the chunk's position in front. The pcall check passes true as
// find's fourth argument so that the text is matched literally and not as a Lua pattern.
TEST_F(RegistrarTest, ExceptionsBecomeScriptErrors) {
  s.DoString("c = Counter()");
  // pcall sees the exception's text; nothing leaks (checked by the sanitizer build).
  EXPECT_TRUE(script::Eval<bool>(s, R"(
    local ok, err = pcall(function() c:Save('/data/x', {'a', 'b'}) end)
    return not ok and err:find('disk full: /data/x2', 1, true) ~= nil
  )"));
  EXPECT_SCRIPT_ERROR(s, "c:Save('p', {})", "[string \"chunk\"]:1: disk full: p0");
  // Date-time errors from the engine reach the script.
  EXPECT_NE(scripttest::ErrorOf(s, "DateTime(2024, 13, 1)"), "");
}

TEST_F(RegistrarTest, SharedRecordsKeepIdentityAndReferenceSemantics) {
  auto bundle = std::make_shared<Bundle>();
  bundle->path = "ui/main";
  script::SetGlobal(s, "b1", bundle);
  // Sends the same shared_ptr across a second time, under another name, so that the identity check
  // below has two separately pushed values to compare.
  script::SetGlobal(s, "b2", bundle);
  s.DoString("b1.referenceCount = b1.referenceCount + 2");
  EXPECT_EQ(bundle->referenceCount, 2);
  // rawequal ignores any __eq metamethod, so it holds only if both globals are the very same Lua
  // object, not two wrappers around one Bundle.
  EXPECT_TRUE(script::Eval<bool>(s, "return rawequal(b1, b2)"));
  auto back = script::GetGlobal<std::shared_ptr<Bundle>>(s, "b2");
  EXPECT_EQ(back.get(), bundle.get());
  // Made by the script, shared with C++ afterwards.
  s.DoString("b3 = Bundle('lua.ab') b3.referenceCount = 1");
  auto made = script::GetGlobal<std::shared_ptr<Bundle>>(s, "b3");
  EXPECT_EQ(made->path, "lua.ab");
  // Written on the C++ side after the script made the object; the script reads 5 in place of its
  // own 1 because both refer to one Bundle.
  made->referenceCount = 5;
  EXPECT_EQ(script::Eval<int>(s, "return b3.referenceCount"), 5);
  // A by-value record is not a shared one.
  script::SetGlobal(s, "plain", Bundle{});
  EXPECT_THROW(script::GetGlobal<std::shared_ptr<Bundle>>(s, "plain"), script::ScriptError);
}

TEST_F(RegistrarTest, BorrowedSingletonsAndStaticProperties) {
  // Reads the property twice, once for the old value and once for the target of the write. Both
  // must reach the same object for C++ to see 1.
  s.DoString("Service.Instance.calls = Service.Instance.calls + 1");
  EXPECT_EQ(Service::Instance().calls, 1);
  EXPECT_SCRIPT_ERROR(s, "Service.Instance = nil", "Service.Instance is read-only");
}

TEST_F(RegistrarTest, DerivedClassesSeeTheirBaseMembers) {
  s.DoString("sq = Square() sq.filled = true");
  EXPECT_EQ(script::Eval<int>(s, "return sq.sides"), 4);
  EXPECT_EQ(script::Eval<int>(s, "return sq:Perimeter(3)"), 12);
  EXPECT_EQ(script::Eval<std::string>(s, "return sq:Kind()"), "square");  // virtual dispatch
  EXPECT_EQ(script::Eval<int>(s, "return Square.Count()"), 3);          // static members too
  EXPECT_TRUE(script::Eval<bool>(s, "return sq.filled"));
  // The message names the class of the object, Square, even though the lookup covers Shape's
  // members too.
  EXPECT_SCRIPT_ERROR(s, "return sq.corners", "Square has no member 'corners'");
  // A Square passes where a Shape is expected; a Shape is not a Square.
  script::Function(s, "SidesOf", [](const Shape& shape) { return shape.sides; });
  script::Function(s, "IsFilled", [](const Square& square) { return square.filled; });
  EXPECT_EQ(script::Eval<int>(s, "return SidesOf(sq)"), 4);
  script::SetGlobal(s, "shape", Shape{});
  EXPECT_SCRIPT_ERROR(s, "IsFilled(shape)", "bad argument #1 to 'IsFilled' (Square expected, got Shape)");
}

// Forms chosen by argument types and counts.
struct Api {
  // The Post forms write here which of them ran and what it received, and the test reads it back
  // as a script field.
  std::string last;
};

TEST_F(RegistrarTest, OverloadsChooseByTypesAndCounts) {
  // Post's forms differ in length and in the leading server number, whereas the two forms of
  // Describe, and those of Play, take one argument each, so there the type alone must decide.
  script::Class<Api>(s, "Api")
      .Constructor(script::Ctor<Api>())
      .Method("Post",
              [](Api& api, const std::string& path, const std::string& data, script::Callback<void(std::string)>,
                 script::Callback<void(std::string)>) { api.last = "post4:" + path + data; },
              [](Api& api, int server, const std::string& path, const std::string& data,
                 script::Callback<void(std::string)>, script::Callback<void(std::string)>) {
                api.last = "post5:" + std::to_string(server) + path + data;
              })
      .Method("Describe", [](const Api&, const engine::DateTime& dt) { return "date " + dt.ToString("yyyy-MM-dd"); },
              [](const Api&, int64_t seconds) { return "number " + std::to_string(seconds); })
      .Method("Play", [](const Api&, const Counter& c) { return "counter " + c.label; },
              [](const Api&, const std::string& text) { return "text " + text; })
      .Field("last", &Api::last);
  s.DoString("api = Api()");
  s.DoString("api:Post('/login', '{}', function() end, nil)");
  EXPECT_EQ(script::Eval<std::string>(s, "return api.last"), "post4:/login{}");
  // The leading number fits `server` and not `path`, which selects the five-argument form. Both
  // callbacks accept nil.
  s.DoString("api:Post(7, '/login', '{}', nil, nil)");
  EXPECT_EQ(script::Eval<std::string>(s, "return api.last"), "post5:7/login{}");
  s.DoString("api:Post('/a', 'b')");  // the callbacks may be left out
  EXPECT_EQ(script::Eval<std::string>(s, "return api.last"), "post4:/ab");
  EXPECT_EQ(script::Eval<std::string>(s, "return api:Describe(DateTime(2024, 3, 9))"), "date 2024-03-09");
  EXPECT_EQ(script::Eval<std::string>(s, "return api:Describe(1700000000)"), "number 1700000000");
  EXPECT_EQ(script::Eval<std::string>(s, "return api:Play(Counter('c1'))"), "counter c1");
  EXPECT_EQ(script::Eval<std::string>(s, "return api:Play('click')"), "text click");
  // A boolean is neither a DateTime nor a number and is not turned into one, so the call fails
  // instead of falling to the int64_t form. The listed types leave out self.
  EXPECT_SCRIPT_ERROR(s, "api:Describe(true)", "no form of 'Api.Describe' takes (boolean)");
  EXPECT_SCRIPT_ERROR(s, "api:Post({}, 1)", "no form of 'Api.Post' takes (table, number)");
}

TEST_F(RegistrarTest, OutArgumentsComeBackAfterTheResult) {
  // A returned std::tuple becomes separate Lua results in the order of its elements, with no table
  // around them.
  script::Class<Api>(s, "Api")
      .StaticMethod("TryParse",
                    [](const std::string& text) {
                      // std::stoi throws on text such as 'x', and also on numbers out of int's
                      // range. Catching it here gives the script false and 0 where an escaping
                      // exception would become a script error.
                      try {
                        return std::tuple(true, std::stoi(text));
                      } catch (...) {
                        return std::tuple(false, 0);
                      }
                    })
      .StaticMethod("Split", [](const std::string& text) {  // nothing returned: just the outs
        // For 'k:v' the colon is at 1, so the parts are substr(0, 1) = "k" and substr(2) = "v".
        const size_t colon = text.find(':');
        return std::tuple(text.substr(0, colon), text.substr(colon + 1));
      });
  EXPECT_TRUE(script::Eval<bool>(s, "local ok, n = Api.TryParse('42') return ok == true and n == 42"));
  EXPECT_TRUE(script::Eval<bool>(s, "local ok, n = Api.TryParse('x') return ok == false and n == 0"));
  EXPECT_TRUE(script::Eval<bool>(s, "local a, b = Api.Split('k:v') return a == 'k' and b == 'v'"));
  // Counts the results themselves: an extra trailing value would pass the check above unseen, as a
  // and b would still match.
  EXPECT_TRUE(script::Eval<bool>(s, "return select('#', Api.Split('k:v')) == 2"));
  // Engine types use it too (angle and axis out of a rotation).
  EXPECT_TRUE(script::Eval<bool>(s, R"(
    local angle, axis = Quaternion.AngleAxis(90, Vector3.up):ToAngleAxis()
    return math.abs(angle - 90) < 1e-3 and axis == Vector3.up)"));
}

TEST_F(RegistrarTest, DeclaringAMemberTwiceIsAProgrammingError) {
  // Kept in a variable so that the clashing declaration below is made on the same class. Fields
  // and methods share one set of names, so a method called "last" collides with the field.
  script::Class<Api> api(s, "Api");
  api.Field("last", &Api::last);
  EXPECT_THROW(api.Method("last", [](Api&) {}), std::logic_error);
  // The fixture has already bound Bundle to this state under its own name, and a second name for
  // the same C++ type is refused.
  EXPECT_THROW(script::Class<Bundle>(s, "OtherName"), std::logic_error);
  EXPECT_THROW(script::Class<Api>(s, "Counter"), std::logic_error);
}

}  // namespace

namespace {

// In the loop level goes to 5 through the field and to 6 through the kept reference, and reading
// it again through the owner must give 6. The last check does the opposite: r is set to 0 after
// the assignment, and the profile must still hold the 9 it copied.
TEST_F(RegistrarTest, RecordFieldsReadAsTheOwnersOwnRecord) {
  // By value, shared: writes through the field and through a kept reference reach the owner.
  EXPECT_TRUE(script::Eval<bool>(s, R"(
    local results = {}
    for _, p in ipairs({Profile(), Profile(1)}) do
      p.settings.level = 5
      local kept = p.settings
      kept.level = kept.level + 1
      results[#results + 1] = p.settings.level == 6
    end
    return results[1] and results[2]
  )"));
  // The owner stays alive while its record is referenced.
  s.DoString("kept = Profile().settings; collectgarbage(); collectgarbage()");
  // Nothing but `kept` refers to the temporary Profile by now, and two full collections have run,
  // so the write and read work only if the record reference itself keeps its owner alive.
  EXPECT_EQ(script::Eval<int>(s, "kept.level = 3; return kept.level"), 3);
  // Assigning copies a record in.
  EXPECT_EQ(script::Eval<int>(s, "local p, r = Profile(), Settings(); r.level = 9; p.settings = r; r.level = 0; return p.settings.level"), 9);
}

}  // namespace
