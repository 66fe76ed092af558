#pragma once
// engine::json::Value: a small JSON document model that keeps object members in their order.
//
// Parse() reads text (nlohmann's parser underneath, in the .cpp), Dump() writes it back: compact by
// default, members in order, non-ASCII characters as they are. Indexing only reads and never
// inserts: v["missing"] and v[99] give a shared null value, so chains like v["a"]["b"].isString()
// are safe. Build with Set and Push (both return the stored value, for nesting).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::json {

// Malformed text, a value of the wrong kind, or a number out of range.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Type : uint8_t { Null, Bool, Number, String, Array, Object };

// "null", "boolean", "number", "string", "array", "object".
const char* TypeName(Type type);

struct Member;

class Value {
 public:
  // Defined after Member below: their member initialisation needs Member complete.
  Value() noexcept;
  Value(std::nullptr_t) noexcept;
  explicit Value(Type type) noexcept;
  Value(bool b) noexcept;
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  Value(I i) noexcept;
  Value(double d) noexcept;
  // A float keeps its shortest decimal form: Value(0.1f).Dump() is "0.1", not "0.10000000149011612".
  Value(float f) noexcept;
  Value(const char* s);
  Value(char* s);
  // Other pointers would silently become booleans.
  template <class T>
  Value(T*) = delete;
  Value(std::string_view s);
  Value(std::string s) noexcept;

  Value(const Value&);
  Value(Value&&) noexcept;
  Value& operator=(const Value&);
  Value& operator=(Value&&) noexcept;
  ~Value();

  static Value EmptyObject();
  static Value EmptyArray();

  // ---- kind ----
  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isBool() const { return type_ == Type::Bool; }
  bool isNumber() const { return type_ == Type::Number; }
  // A number written without fraction or exponent (or a float with an integral value in range).
  bool isInteger() const;
  bool isString() const { return type_ == Type::String; }
  bool isArray() const { return type_ == Type::Array; }
  bool isObject() const { return type_ == Type::Object; }

  // ---- scalars; each throws JsonError when the value is of another kind or out of range ----
  bool AsBool() const;
  int64_t AsInt64() const;  // integral numbers only (3.0 counts, 3.5 does not)
  uint64_t AsUInt64() const;
  int AsInt() const;
  double AsDouble() const;
  const std::string& AsString() const;
  // The text of a string; any other value as compact JSON ("3", "true", "null").
  std::string ToText() const;

  // ---- arrays and objects ----
  // Element or member count; 0 for scalars.
  size_t size() const;
  bool empty() const { return size() == 0; }
  const std::vector<Value>& items() const;    // empty for a non-array
  const std::vector<Member>& members() const; // empty for a non-object
  // The member's value, or null when there is none (or this is not an object).
  const Value* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  const Value& operator[](std::string_view key) const;
  const Value& operator[](size_t index) const;
  const Value& operator[](int index) const { return (*this)[static_cast<size_t>(index)]; }
  const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }

  // Building: a null value turns into an object or array on first use (other kinds throw).
  // Replaces the value of an existing member (keeping its place) or appends a new one.
  Value& Set(std::string_view key, Value value);
  Value& Push(Value value);
  bool Erase(std::string_view key);
  void Reserve(size_t count);
  // Direct access for bulk building and consuming (a non-array/non-object becomes one).
  std::vector<Value>& MutableItems();
  std::vector<Member>& MutableMembers();

  // Compact (indent < 0) or pretty with `indent` spaces per level. Invalid UTF-8 in texts is
  // replaced by U+FFFD; NaN and infinities (not representable in JSON) are written as null.
  std::string Dump(int indent = -1) const;

  // Structural equality; numbers compare by value (1 == 1.0), members in order.
  friend bool operator==(const Value& a, const Value& b);

 private:
  enum class Number : uint8_t { Int, UInt, Double };
  friend struct Access;

  [[noreturn]] void Mismatch(const char* wanted) const;
  void Become(Type type);

  Type type_ = Type::Null;
  Number number_ = Number::Int;
  bool bool_ = false;
  union {
    int64_t int_ = 0;
    uint64_t uint_;
    double double_;
  };
  std::string string_;
  std::vector<Value> items_;
  std::vector<Member> members_;
};

struct Member {
  std::string key;
  Value value;
};

inline Value::Value() noexcept {}
inline Value::Value(std::nullptr_t) noexcept {}
inline Value::Value(Type type) noexcept : type_(type) {}
inline Value::Value(bool b) noexcept : type_(Type::Bool), bool_(b) {}
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
inline Value::Value(I i) noexcept : type_(Type::Number) {
  if constexpr (std::is_signed_v<I>) {
    number_ = Number::Int;
    int_ = i;
  } else if (static_cast<uint64_t>(i) <= static_cast<uint64_t>(INT64_MAX)) {
    number_ = Number::Int;
    int_ = static_cast<int64_t>(i);
  } else {
    number_ = Number::UInt;
    uint_ = i;
  }
}
inline Value::Value(double d) noexcept : type_(Type::Number), number_(Number::Double), double_(d) {}
inline Value::Value(const char* s) : type_(Type::String), string_(s) {}
inline Value::Value(char* s) : type_(Type::String), string_(s) {}
inline Value::Value(std::string_view s) : type_(Type::String), string_(s) {}
inline Value::Value(std::string s) noexcept : type_(Type::String), string_(std::move(s)) {}
inline Value Value::EmptyObject() { return Value(Type::Object); }
inline Value Value::EmptyArray() { return Value(Type::Array); }

// Parses one JSON value (surrounding white space and a leading UTF-8 byte-order mark allowed).
// Throws JsonError with the position and reason for text that is not JSON.
Value Parse(std::string_view text);
std::optional<Value> TryParse(std::string_view text, std::string* error = nullptr);

}  // namespace engine::json
