#pragma once
// The JSON record reader/writer, driven by declared fields (Fields.h):
//
//   VersionConfig v = engine::json::Read<VersionConfig>(text);   // throws engine::json::JsonError
//   std::string text = engine::json::Write(v) + "\n";            // {"resVersion":3,"fileList":{...}}
//
// Reading starts from a default-constructed T: members that are missing keep their defaults,
// unknown members are ignored, null members are skipped like missing ones. A text that is not JSON,
// or not an object for a record, or a member of the wrong kind, raises JsonError naming the member
// ("fileList.a: expected a string, got the number 3"). Writing is compact, in declared order, with
// non-ASCII characters as they are ("名字" stays readable).
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/Fields.h"
#include "engine/json/Value.h"

namespace engine::json {

namespace detail {
inline FieldReadContext& PlainReadContext() {
  static FieldReadContext ctx;
  return ctx;
}
inline FieldWriteContext& PlainWriteContext() {
  static FieldWriteContext ctx;
  return ctx;
}
}  // namespace detail

// Fills `out` from a parsed value (members missing from `value` keep what `out` holds).
template <class T>
  requires FieldType<T>
void FromValue(const Value& value, T& out) {
  if (value.isNull()) return;
  FieldCodec<T>::Read(value, out, detail::PlainReadContext());
}

template <class T>
  requires FieldType<T>
T FromValue(const Value& value) {
  T out{};
  FromValue(value, out);
  return out;
}

template <class T>
  requires FieldType<T>
Value ToValue(const T& value) {
  return FieldCodec<T>::Write(value, detail::PlainWriteContext());
}

// Reads `text` over the current contents of `out`.
template <class T>
  requires FieldType<T>
void ReadInto(std::string_view text, T& out) {
  Value value = Parse(text);
  if constexpr (DeclaresFields<T>) {
    if (!value.isObject()) throw JsonError(std::string("expected a JSON object, got ") + TypeName(value.type()));
  }
  FieldCodec<T>::Read(value, out, detail::PlainReadContext());
}

template <class T>
  requires FieldType<T>
T Read(std::string_view text) {
  T out{};
  ReadInto(text, out);
  return out;
}

// Read without the exception: none on any error (its text in `error` when given).
template <class T>
  requires FieldType<T>
std::optional<T> TryRead(std::string_view text, std::string* error = nullptr) {
  try {
    return Read<T>(text);
  } catch (const JsonError& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

// Compact JSON, or pretty with `indent` spaces.
template <class T>
  requires FieldType<T>
std::string Write(const T& value, int indent = -1) {
  return ToValue(value).Dump(indent);
}

}  // namespace engine::json
