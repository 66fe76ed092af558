/*
 * Keeps a JSON document as a tree of tagged values, builds that tree from text and prints it back.
 * `Parse` runs the nlohmann SAX parser, whose events make `Access::Sax` place each value straight
 * into the tree; `Dump` walks the finished tree with `Writer`. `type_` says which storage counts
 * and, for numbers, `number_` says which of the three number fields is live. The typed getters
 * throw `JsonError` on the wrong kind, while look-ups by key or index fall back to shared empty
 * values. A null value takes its kind from the first `Set` or `Push`.
 */
#include "engine/json/Value.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace engine::json {

const char* TypeName(Type type) {
  switch (type) {
    case Type::Null: return "null";
    case Type::Bool: return "boolean";
    case Type::Number: return "number";
    case Type::String: return "string";
    case Type::Array: return "array";
    case Type::Object: return "object";
  }
  return "?";
}

namespace {

// Returned by reference from the look-ups and list getters below when there is nothing to show, so
// callers get a valid reference without a copy.
const Value kNull;
const std::vector<Value> kNoItems;
const std::vector<Member> kNoMembers;

// Deeper documents are refused: the model is recursive, and such input is never legitimate here.
constexpr size_t kMaxDepth = 512;

// Shortest text that reads back as the same double. ".0" is added when neither a point nor an
// exponent is there, so 3.0 gives "3.0" and stays a floating number when parsed again, while 1e+20
// is left alone. The caller must keep NaN and infinity out, as they would get the ".0" too.
std::string FormatDouble(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string text(buf, ec == std::errc() ? end : buf);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

Value::Value(float f) noexcept : type_(Type::Number), number_(Number::Double) {
  // The shortest decimal text that reads back as this float, taken as a double.
  char buf[32];
  // Plain widening would turn 0.1f into 0.10000000149011612; going through the text "0.1" gives
  // the double 0.1, which also prints that way.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  double d = f;
  if (ec == std::errc()) std::from_chars(buf, end, d);
  double_ = d;
}

Value::Value(const Value& o)
    : type_(o.type_), number_(o.number_), bool_(o.bool_), string_(o.string_), items_(o.items_), members_(o.members_) {
  // `number_` is copied first because it decides which number field may be read.
  if (number_ == Number::Int) int_ = o.int_;
  else if (number_ == Number::UInt) uint_ = o.uint_;
  else double_ = o.double_;
}

Value::Value(Value&& o) noexcept
    : type_(o.type_),
      number_(o.number_),
      bool_(o.bool_),
      string_(std::move(o.string_)),
      items_(std::move(o.items_)),
      members_(std::move(o.members_)) {
  if (number_ == Number::Int) int_ = o.int_;
  else if (number_ == Number::UInt) uint_ = o.uint_;
  else double_ = o.double_;
  // The containers of `o` have been moved out, so it becomes null instead of passing for an array
  // or object that lost its contents.
  o.type_ = Type::Null;
}

Value& Value::operator=(const Value& o) {
  if (this != &o) {
    // The full copy is made before anything here changes: `o` may sit inside this value's own
    // items, and a copy that throws leaves this value as it was.
    Value copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& o) noexcept {
  if (this != &o) {
    type_ = o.type_;
    number_ = o.number_;
    bool_ = o.bool_;
    if (number_ == Number::Int) int_ = o.int_;
    else if (number_ == Number::UInt) uint_ = o.uint_;
    else double_ = o.double_;
    // Moving out first keeps `o` alive if it is owned by this value's own containers.
    std::string s = std::move(o.string_);
    std::vector<Value> items = std::move(o.items_);
    std::vector<Member> members = std::move(o.members_);
    // Must come before the assignments below: they release the old containers, and `o` may be an
    // element of one of them.
    o.type_ = Type::Null;
    string_ = std::move(s);
    items_ = std::move(items);
    members_ = std::move(members);
  }
  return *this;
}

Value::~Value() = default;

// Leaves by exception on every call, so the getters read their field right after it without a
// return. Numbers are shown with their value, other kinds by type name.
void Value::Mismatch(const char* wanted) const {
  std::string got = TypeName(type_);
  if (type_ == Type::Number) got = "the number " + Dump();
  throw JsonError(std::string("expected ") + wanted + ", got " + got);
}

// True for 3.0 as well as 3. It does not promise that `AsInt64` succeeds: a UInt passes here and
// is out of range there.
bool Value::isInteger() const {
  if (type_ != Type::Number) return false;
  if (number_ != Number::Double) return true;
  return std::isfinite(double_) && std::trunc(double_) == double_ && std::fabs(double_) < 9.3e18;
}

bool Value::AsBool() const {
  if (type_ != Type::Bool) Mismatch("a boolean");
  return bool_;
}

// 3.0 gives 3, 3.5 is a mismatch and 1e19 is out of range. A UInt is refused without looking at
// its value, which counts on that kind being used for numbers above the int64 range.
int64_t Value::AsInt64() const {
  if (type_ != Type::Number) Mismatch("an integer");
  switch (number_) {
    case Number::Int: return int_;
    case Number::UInt: throw JsonError("the number " + Dump() + " is out of range");
    case Number::Double:
      // NaN and infinity stop here, and the range test follows before the cast, because casting a
      // double outside the range of int64_t is undefined behaviour.
      if (!std::isfinite(double_) || std::trunc(double_) != double_) Mismatch("an integer");
      // 2^63 is exactly representable; everything below it converts.
      if (double_ < -9223372036854775808.0 || double_ >= 9223372036854775808.0)
        throw JsonError("the number " + Dump() + " is out of range");
      return static_cast<int64_t>(double_);
  }
  return 0;
}

uint64_t Value::AsUInt64() const {
  // UInt and doubles from 2^63 up to 2^64 are taken first, since `AsInt64` would reject them. The
  // rest goes through it, which also supplies the errors for wrong kinds and fractions; a negative
  // result is then out of range.
  if (type_ == Type::Number && number_ == Number::UInt) return uint_;
  if (type_ == Type::Number && number_ == Number::Double && double_ >= 9223372036854775808.0 &&
      double_ < 18446744073709551616.0 && std::trunc(double_) == double_)
    return static_cast<uint64_t>(double_);
  int64_t i = AsInt64();
  if (i < 0) throw JsonError("the number " + Dump() + " is out of range");
  return static_cast<uint64_t>(i);
}

int Value::AsInt() const {
  int64_t i = AsInt64();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
    throw JsonError("the number " + Dump() + " is out of range");
  return static_cast<int>(i);
}

// Integers beyond 2^53 may be rounded: 9007199254740993 comes back as 9007199254740992.
double Value::AsDouble() const {
  if (type_ != Type::Number) Mismatch("a number");
  switch (number_) {
    case Number::Int: return static_cast<double>(int_);
    case Number::UInt: return static_cast<double>(uint_);
    case Number::Double: return double_;
  }
  return 0.0;
}

const std::string& Value::AsString() const {
  if (type_ != Type::String) Mismatch("a string");
  return string_;
}

// A string comes back bare, without quotes or escapes; other kinds come back as compact JSON.
std::string Value::ToText() const { return type_ == Type::String ? string_ : Dump(); }

// Counts elements or members; a string gives 0, not its length.
size_t Value::size() const {
  if (type_ == Type::Array) return items_.size();
  if (type_ == Type::Object) return members_.size();
  return 0;
}

const std::vector<Value>& Value::items() const { return type_ == Type::Array ? items_ : kNoItems; }
const std::vector<Member>& Value::members() const { return type_ == Type::Object ? members_ : kNoMembers; }

// Linear scan. A member holding null gives a non-null pointer, which `operator[]` cannot tell from
// a missing one. The pointer goes stale once members are added or erased.
const Value* Value::Find(std::string_view key) const {
  if (type_ != Type::Object) return nullptr;
  for (const Member& m : members_)
    if (m.key == key) return &m.value;
  return nullptr;
}

// A missing key or a non-object gives the shared null, so v["a"]["b"] can be chained without
// checks in between.
const Value& Value::operator[](std::string_view key) const {
  const Value* v = Find(key);
  return v ? *v : kNull;
}

const Value& Value::operator[](size_t index) const {
  return type_ == Type::Array && index < items_.size() ? items_[index] : kNull;
}

// Lets a null value turn into a container on first use; any other kind that differs throws rather
// than lose its content.
void Value::Become(Type type) {
  if (type_ == type) return;
  if (type_ != Type::Null) Mismatch(type == Type::Object ? "an object" : "an array");
  type_ = type;
}

// A present key keeps its place and gets the new value. Each call scans the members, so building a
// large object this way takes quadratic time.
Value& Value::Set(std::string_view key, Value value) {
  Become(Type::Object);
  for (Member& m : members_) {
    if (m.key == key) {
      m.value = std::move(value);
      return m.value;
    }
  }
  members_.push_back(Member{std::string(key), std::move(value)});
  return members_.back().value;
}

// `value` is taken by value, so an element of this same array may be passed even if the growth
// moves the storage. The returned reference lasts until the array next reallocates.
Value& Value::Push(Value value) {
  Become(Type::Array);
  items_.push_back(std::move(value));
  return items_.back();
}

bool Value::Erase(std::string_view key) {
  if (type_ != Type::Object) return false;
  for (auto it = members_.begin(); it != members_.end(); ++it) {
    if (it->key == key) {
      members_.erase(it);
      return true;
    }
  }
  return false;
}

// Does nothing on a null value, so the kind must be set beforehand.
void Value::Reserve(size_t count) {
  if (type_ == Type::Array) items_.reserve(count);
  if (type_ == Type::Object) members_.reserve(count);
}

// Unlike `Push`, this does not throw on another kind: the old content is dropped and an empty
// array takes its place.
std::vector<Value>& Value::MutableItems() {
  if (type_ != Type::Array) *this = Value(Type::Array);
  return items_;
}

// Replaces other kinds in the same way. Members added through this reference skip the key check in
// `Set`, so the caller has to keep keys unique.
std::vector<Member>& Value::MutableMembers() {
  if (type_ != Type::Object) *this = Value(Type::Object);
  return members_;
}

// Member order counts: {"a":1,"b":2} differs from {"b":2,"a":1}. Numbers compare across kinds, so
// 1 equals 1.0.
bool operator==(const Value& a, const Value& b) {
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case Type::Null: return true;
    case Type::Bool: return a.bool_ == b.bool_;
    case Type::Number:
      // Two integers of one kind are compared exactly; as doubles, neighbours above 2^53 could
      // look equal.
      if (a.number_ == b.number_ && a.number_ != Value::Number::Double)
        return a.number_ == Value::Number::Int ? a.int_ == b.int_ : a.uint_ == b.uint_;
      if (a.number_ == Value::Number::UInt || b.number_ == Value::Number::UInt) {
        // Int and UInt are taken as disjoint ranges, the same reading as in `AsInt64`. What
        // remains has a double on at least one side.
        if (a.number_ == Value::Number::Int || b.number_ == Value::Number::Int) return false;
      }
      return a.AsDouble() == b.AsDouble();
    case Type::String: return a.string_ == b.string_;
    case Type::Array: return a.items_ == b.items_;
    case Type::Object:
      if (a.members_.size() != b.members_.size()) return false;
      for (size_t i = 0; i < a.members_.size(); ++i)
        if (a.members_[i].key != b.members_[i].key || !(a.members_[i].value == b.members_[i].value)) return false;
      return true;
  }
  return false;
}

// ---- writing ----

namespace {

// Appends `s` as a JSON string: quotes, escapes for '"', '\\' and control characters, everything
// else (non-ASCII included) as it is. Ill-formed UTF-8 becomes U+FFFD.
void WriteString(std::string& out, std::string_view s) {
  static const char* kHex = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    // Length and valid range of the second byte, per the UTF-8 well-formedness table.
    size_t len = 0;
    // The second byte is narrowed for four lead bytes: E0 and F0 to shut out overlong forms, ED
    // surrogates, F4 code points above U+10FFFF. Bytes that cannot lead a sequence leave `len` at
    // 0.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) { len = 3; lo = 0xA0; }
    else if (c >= 0xE1 && c <= 0xEC) len = 3;
    else if (c == 0xED) { len = 3; hi = 0x9F; }
    else if (c >= 0xEE && c <= 0xEF) len = 3;
    else if (c == 0xF0) { len = 4; lo = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) { len = 4; hi = 0x8F; }
    // The length test comes first, so a sequence cut off at the end of `s` is not read past it.
    bool ok = len != 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      ok = k == 1 ? (d >= lo && d <= hi) : (d >= 0x80 && d <= 0xBF);
    }
    if (ok) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // One byte is skipped, not the expected length, so a valid character after a bad lead byte
      // survives. A cut-off E5 90 at the end therefore gives two U+FFFD.
      ++i;
    }
  }
  out += '"';
}

// `indent` must not be negative here, as the cast would make it huge; `Writer` checks before
// calling.
void Newline(std::string& out, int indent, int depth) {
  out += '\n';
  out.append(static_cast<size_t>(indent) * static_cast<size_t>(depth), ' ');
}

}  // namespace

namespace {

// Recursive printer; all levels append to the same string. A negative `indent` means compact
// output, 0 gives line breaks without leading spaces.
struct Writer {
  std::string& out;
  int indent;

  // `depth` is the level of the value's closing bracket, and its contents go one deeper: with
  // indent 2, the 1 in {"a":[1]} gets four spaces and the "]" two.
  void Write(const Value& v, int depth) {
    switch (v.type()) {
      case Type::Null: out += "null"; return;
      case Type::Bool: out += v.AsBool() ? "true" : "false"; return;
      case Type::Number: WriteNumber(v); return;
      case Type::String: WriteString(out, v.AsString()); return;
      case Type::Array: {
        const auto& items = v.items();
        // Returning early keeps an empty array as "[]" in pretty output, with no line break
        // inside.
        if (items.empty()) {
          out += "[]";
          return;
        }
        out += '[';
        for (size_t i = 0; i < items.size(); ++i) {
          if (i) out += ',';
          if (indent >= 0) Newline(out, indent, depth + 1);
          Write(items[i], depth + 1);
        }
        if (indent >= 0) Newline(out, indent, depth);
        out += ']';
        return;
      }
      case Type::Object: {
        const auto& members = v.members();
        if (members.empty()) {
          out += "{}";
          return;
        }
        out += '{';
        for (size_t i = 0; i < members.size(); ++i) {
          if (i) out += ',';
          if (indent >= 0) Newline(out, indent, depth + 1);
          WriteString(out, members[i].key);
          out += indent >= 0 ? ": " : ":";
          Write(members[i].value, depth + 1);
        }
        if (indent >= 0) Newline(out, indent, depth);
        out += '}';
        return;
      }
    }
  }

  // Defined below `Access`, which is the one with access to the private number fields.
  void WriteNumber(const Value& v);
};

}  // namespace

// Friend of Value: the parser and the writer reach its storage directly.
struct Access {
  // A 64-bit integer needs at most 20 characters, so the results of `to_chars` are used unchecked.
  static void WriteNumber(std::string& out, const Value& v) {
    char buf[32];
    switch (v.number_) {
      case Value::Number::Int: out.append(buf, std::to_chars(buf, buf + sizeof buf, v.int_).ptr); return;
      case Value::Number::UInt: out.append(buf, std::to_chars(buf, buf + sizeof buf, v.uint_).ptr); return;
      case Value::Number::Double:
        // JSON has no NaN or infinity; they are written as null and so read back as null, not as
        // numbers.
        if (std::isfinite(v.double_)) out += FormatDouble(v.double_);
        else out += "null";
        return;
    }
  }

  // nlohmann SAX handler building Values.
  struct Sax {
    Value root;
    // These pointers stay valid because just the innermost container grows: the vector that holds
    // an open container gets no new element until that container is closed.
    std::vector<Value*> stack;  // open arrays and objects
    // Holds the name from `key` until its value arrives and `Place` moves it into the member.
    std::string pendingKey;
    std::string error;
    // Tells a depth refusal from a syntax error, since stopping the parser from a handler leaves
    // `error` empty.
    bool tooDeep = false;

    Value* Place(Value v) {
      if (stack.empty()) {
        root = std::move(v);
        return &root;
      }
      Value* top = stack.back();
      if (top->type_ == Type::Array) {
        top->items_.push_back(std::move(v));
        return &top->items_.back();
      }
      top->members_.push_back(Member{std::move(pendingKey), std::move(v)});
      pendingKey.clear();
      return &top->members_.back().value;
    }
    bool Open(Type type) {
      // Checked before placing, so 512 containers may be open at once and the next one stops the
      // parse by returning false.
      if (stack.size() >= kMaxDepth) {
        tooDeep = true;
        return false;
      }
      stack.push_back(Place(Value(type)));
      return true;
    }

    bool null() { Place(Value()); return true; }
    bool boolean(bool b) { Place(Value(b)); return true; }
    bool number_integer(int64_t i) { Place(Value(i)); return true; }
    bool number_unsigned(uint64_t u) { Place(Value(u)); return true; }
    bool number_float(double d, const std::string&) { Place(Value(d)); return true; }
    bool string(std::string& s) { Place(Value(std::move(s))); return true; }
    // Required by the SAX interface; JSON text has no binary values.
    bool binary(nlohmann::json::binary_t&) { return false; }
    bool start_object(size_t) { return Open(Type::Object); }
    bool key(std::string& k) { pendingKey = std::move(k); return true; }
    bool end_object() {
      // Duplicates are settled once per object, when it closes, which spares `Place` a key search
      // for each member. It must run before the pop, while the object is still on top.
      Dedupe(*stack.back());
      stack.pop_back();
      return true;
    }
    bool start_array(size_t) { return Open(Type::Array); }
    bool end_array() { stack.pop_back(); return true; }
    bool parse_error(size_t, const std::string&, const nlohmann::json::exception& e) {
      error = e.what();
      // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
      if (size_t close = error.find("] "); error.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
        error.erase(0, close + 2);
      return false;
    }

    // A repeated key keeps its first place and its last value, as the usual readers do.
    static void Dedupe(Value& object) {
      auto& m = object.members_;
      if (m.size() < 2) return;
      // The views point into the keys in `m`. The first loop moves values and leaves keys where
      // they are, so the views hold for as long as the map is used.
      std::unordered_map<std::string_view, size_t> first;
      first.reserve(m.size());
      bool any = false;
      std::vector<bool> drop(m.size(), false);
      for (size_t i = 0; i < m.size(); ++i) {
        auto [it, fresh] = first.emplace(m[i].key, i);
        if (!fresh) {
          // For {"a":1,"b":2,"a":3} the 3 moves into slot 0 and slot 2 is marked, leaving
          // {"a":3,"b":2}. A third "a" would land in slot 0 as well.
          m[it->second].value = std::move(m[i].value);
          drop[i] = any = true;
        }
      }
      if (!any) return;
      size_t out = 0;
      for (size_t i = 0; i < m.size(); ++i)
        if (!drop[i]) {
          // Closes the gaps in order. The test avoids moving a member onto itself, which could
          // lose its key.
          if (out != i) m[out] = std::move(m[i]);
          ++out;
        }
      m.resize(out);
    }
  };
};

void Writer::WriteNumber(const Value& v) { Access::WriteNumber(out, v); }

std::string Value::Dump(int indent) const {
  std::string out;
  Writer{out, indent}.Write(*this, 0);
  return out;
}

Value Parse(std::string_view text) {
  Access::Sax sax;
  // `sax_parse` is strict by default, so text left over after the document is an error too.
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
  if (!ok) {
    if (sax.tooDeep)
      throw JsonError("not valid JSON: nested too deeply (more than " + std::to_string(kMaxDepth) + " levels)");
    throw JsonError("not valid JSON: " + (sax.error.empty() ? std::string("unexpected input") : sax.error));
  }
  return std::move(sax.root);
}

// Turns `JsonError` into an empty result; other exceptions, such as running out of memory, still
// pass through. `error` is left untouched on success.
std::optional<Value> TryParse(std::string_view text, std::string* error) {
  try {
    return Parse(text);
  } catch (const JsonError& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace engine::json
