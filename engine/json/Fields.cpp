/*
 * Does the untemplated work behind declared fields: a FieldTable walks its type-erased fields to
 * write, read, copy and remap an object. Codecs throw errors that know only the bad value, and
 * each enclosing level catches them and adds its own name or index, so the full path builds up
 * from the inside out. The default contexts accept only null references.
 */
#include "engine/json/Fields.h"

#include <cxxabi.h>

#include <cstdlib>

namespace engine {

// A RefType without a type gets the general name "Object", so messages always have something to
// print.
std::string RefType::name() const { return type ? field_detail::Demangle(*type) : std::string("Object"); }

Object* FieldReadContext::ResolveRef(const json::Value& value, const RefType& type) {
  if (value.isNull()) return nullptr;
  throw json::JsonError("a reference to " + type.name() + " can only be read from a scene file");
}

json::Value FieldWriteContext::WriteRef(const Object* target, const RefType& type) {
  if (target == nullptr) return json::Value();
  throw json::JsonError("a reference to " + type.name() + " can only be written in a scene file");
}

namespace {

std::string Located(const std::string& path, const std::string& reason) {
  return path.empty() ? reason : path + ": " + reason;
}

// "a" + "b" -> "a.b", "a" + "[2]" -> "a[2]".
std::string JoinPath(std::string_view outer, const std::string& inner) {
  // An error about the outer value as a whole has no inner path, and so gets no dangling dot.
  if (inner.empty()) return std::string(outer);
  std::string joined(outer);
  if (inner.front() != '[') joined += '.';
  joined += inner;
  return joined;
}

}  // namespace

// The base class is initialised first, so Located reads both texts before they are moved into the
// members.
FieldError::FieldError(std::string path, std::string reason)
    : json::JsonError(Located(path, reason)), path_(std::move(path)), reason_(std::move(reason)) {}

namespace field_detail {

// Must run inside a catch block, since a bare throw with no active exception ends the program.
// FieldError is caught first because it is a JsonError too, and its path would otherwise be folded
// into the reason. An error at index 2 of "list" becomes "[2]" and then "list[2]".
void RethrowWithin(std::string_view segment) {
  try {
    throw;
  } catch (const FieldError& e) {
    throw FieldError(JoinPath(segment, e.path()), e.reason());
  } catch (const json::JsonError& e) {
    throw FieldError(std::string(segment), e.what());
  }
}

void RethrowAtIndex(size_t index) { RethrowWithin("[" + std::to_string(index) + "]"); }

void Mismatch(const char* wanted, const json::Value& got) {
  std::string what = std::string("expected ") + wanted + ", got ";
  // Shows the number itself, because the type alone may not explain the refusal: "expected an
  // integer, got the number 1.5".
  if (got.isNumber()) what += "the number " + got.Dump();
  else what += json::TypeName(got.type());
  throw json::JsonError(what);
}

void OutOfRange(const json::Value& got, bool isSigned, int bits) {
  throw json::JsonError("the number " + got.Dump() + " is out of range for " + (isSigned ? "int" : "uint") +
                        std::to_string(bits));
}

void OutOfRange(const json::Value& got, const char* type) {
  throw json::JsonError("the number " + got.Dump() + " is out of range for " + type);
}

std::string Demangle(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  // Drop namespaces (outside template arguments): "engine::ui::Image" -> "Image".
  int depth = 0;
  // Start of the text after the last "::" outside angle brackets: "std::vector<engine::A>" is cut
  // to "vector<engine::A>".
  size_t cut = 0;
  for (size_t i = 0; i + 1 < full.size(); ++i) {
    char c = full[i];
    if (c == '<') ++depth;
    else if (c == '>') --depth;
    else if (depth == 0 && c == ':' && full[i + 1] == ':') cut = i + 2;
  }
  return full.substr(cut);
}

}  // namespace field_detail

void FieldTable::Add(std::unique_ptr<FieldBase> field) {
  for (auto& existing : fields_) {
    if (existing->name() == field->name()) {
      // Replaced in its old position, so redeclaring a field does not change the written order.
      // The cached answer of hasRefs is dropped, as the new field may differ.
      existing = std::move(field);
      hasRefs_ = -1;
      return;
    }
  }
  fields_.push_back(std::move(field));
  hasRefs_ = -1;
}

const FieldBase* FieldTable::Find(std::string_view name) const {
  for (const auto& f : fields_)
    if (f->name() == name) return f.get();
  return nullptr;
}

bool FieldTable::hasRefs() const {
  if (hasRefs_ == 0 || hasRefs_ == 1) return hasRefs_ == 1;
  if (hasRefs_ == 2) return false;  // a record that contains itself adds nothing by that
  hasRefs_ = 2;
  bool any = false;
  for (const auto& f : fields_) any = f->hasRefs() || any;
  hasRefs_ = any ? 1 : 0;
  return any;
}

json::Value FieldTable::Write(const void* object, FieldWriteContext& ctx) const {
  json::Value out = json::Value::EmptyObject();
  auto& members = out.MutableMembers();
  members.reserve(fields_.size());
  for (const auto& f : fields_) {
    try {
      members.push_back(json::Member{f->name(), f->Write(object, ctx)});
    } catch (const json::JsonError&) {
      field_detail::RethrowWithin(f->name());
    }
  }
  return out;
}

// Not all or nothing: when a field fails, those read before it keep their new values.
void FieldTable::Read(const json::Value& value, void* object, FieldReadContext& ctx) const {
  if (!value.isObject()) field_detail::Mismatch("an object", value);
  for (const auto& f : fields_) {
    const json::Value* member = value.Find(f->name());
    if (member == nullptr) continue;
    try {
      f->Read(*member, object, ctx);
    } catch (const json::JsonError&) {
      field_detail::RethrowWithin(f->name());
    }
  }
}

int FieldTable::ReadEach(const json::Value& value, void* object, FieldReadContext& ctx,
                         const std::function<void(const FieldError&)>& report) const {
  // A value that is no object throws instead of being counted, as there are no fields to try.
  if (!value.isObject()) field_detail::Mismatch("an object", value);
  int failed = 0;
  for (const auto& f : fields_) {
    const json::Value* member = value.Find(f->name());
    if (member == nullptr) continue;
    try {
      // The inner block turns any JSON error into a FieldError with the field's name, so the outer
      // one has a single type to count and report. Other exceptions pass through.
      try {
        f->Read(*member, object, ctx);
      } catch (const json::JsonError&) {
        field_detail::RethrowWithin(f->name());
      }
    } catch (const FieldError& e) {
      ++failed;
      if (report) report(e);
    }
  }
  return failed;
}

void FieldTable::Copy(const void* from, void* to) const {
  for (const auto& f : fields_) f->Copy(from, to);
}

// Skipping fields without references also spares properties a needless call of their setter.
void FieldTable::Remap(void* object, RefRemapper& remapper) const {
  for (const auto& f : fields_)
    if (f->hasRefs()) f->Remap(object, remapper);
}

}  // namespace engine
