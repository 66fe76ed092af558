#pragma once
// Configured fields: each record or component type lists the fields that are stored, once:
//
//   struct VersionConfig {
//     int64_t resVersion = 0;
//     engine::OrderedMap<std::string, std::string> fileList;
//     static void DeclareFields(engine::FieldList<VersionConfig>& f) {
//       f("resVersion", &VersionConfig::resVersion)("fileList", &VersionConfig::fileList);
//     }
//   };
//
// That one list drives the JSON record reader/writer (Json.h), the fields of components in scene
// files, and the copy made by Instantiate (scene/). Fields are read and written in declared order.
//
// A field is a data member (f("name", &T::member), also a member of a base class) or a property
// (f("name", &T::getter, &T::SetSetter), for engine classes that keep their state private). A type
// takes over a base class's list with f.Inherit<Base>(). Types that cannot carry a DeclareFields
// member (the engine's math types) declare theirs in a FieldDeclaration<T> specialisation.
//
// Field types: bool, the integer types, float, double, std::string, enums (as integers), the math
// types (Vector2, Vector2Int, Vector3, Vector3Int, Vector4, Quaternion, Color, Color32, Rect,
// RectInt, as {"x":..,"y":..} objects), std::vector<T>, std::optional<T> (null when empty),
// OrderedMap<std::string, T> and std::map<std::string, T> (JSON objects), json::Value (any JSON),
// records with declared fields, and Ref<T> to engine objects (written as paths in scene files;
// see scene/SceneFile.h). Other types plug in by specialising FieldCodec<T>.
//
// A type whose fields hold Ref<T> needs the referenced classes complete where its field list is
// built: define its DeclareFields in its .cpp file when the header only declares them.
#include <cstdint>
#include <functional>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/json/OrderedMap.h"
#include "engine/json/Value.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector3Int.h"
#include "engine/math/Vector4.h"

namespace engine {

class Object;
template <class T>
class Ref;

// ---- contexts: what reading, writing and cloning do with references ----

// The kind of object a reference field accepts.
struct RefType {
  const std::type_info* type = nullptr;
  bool (*accepts)(const Object*) = nullptr;
  // The class name without namespaces ("Image"), for messages and look-ups.
  std::string name() const;
};

class FieldReadContext {
 public:
  virtual ~FieldReadContext() = default;
  // The object a reference value names. The default (plain JSON records) accepts only null.
  virtual Object* ResolveRef(const json::Value& value, const RefType& type);
  // A reference element of a list could not be read. True keeps that element null and reads the
  // others (scene files do, reporting it); the default fails the whole list.
  virtual bool SkipBadElement(size_t /*index*/, const json::JsonError& /*error*/) { return false; }
};

class FieldWriteContext {
 public:
  virtual ~FieldWriteContext() = default;
  // The value that names `target` (null for none). The default writes null for a null reference and
  // refuses others: outside a scene file there is no way to name an object.
  virtual json::Value WriteRef(const Object* target, const RefType& type);
};

// Cloning: maps each referenced object to its replacement (itself when it stays).
class RefRemapper {
 public:
  virtual ~RefRemapper() = default;
  virtual Object* Remap(Object* target) = 0;
};

// A read error located by its field path: what() is "fileList.a: expected a string, got number".
class FieldError : public json::JsonError {
 public:
  FieldError(std::string path, std::string reason);
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

namespace field_detail {
// Inside a catch block: rethrows the JSON error being handled as a FieldError one level deeper,
// under `segment` (a member name, or "[3]" for an element).
[[noreturn]] void RethrowWithin(std::string_view segment);
[[noreturn]] void RethrowAtIndex(size_t index);
[[noreturn]] void Mismatch(const char* wanted, const json::Value& got);
[[noreturn]] void OutOfRange(const json::Value& got, bool isSigned, int bits);
[[noreturn]] void OutOfRange(const json::Value& got, const char* type);
std::string Demangle(const std::type_info& type);
}  // namespace field_detail

// ---- FieldCodec<T>: how one field type is written, read and remapped ----
//
//   static json::Value Write(const T&, FieldWriteContext&);
//   static void Read(const json::Value&, T&, FieldReadContext&);   // throws json::JsonError
//   static bool HasRefs();                                          // whether Remap has anything to do
//   static void Remap(T&, RefRemapper&);

template <class T>
struct FieldCodec {
  static constexpr bool kSupported = false;
};

template <class T>
concept FieldType = FieldCodec<T>::kSupported;

// Types for which JSON null is a value (references, optionals, raw JSON). For the others a null
// member is skipped like a missing one.
template <class T>
concept NullableField = requires { requires FieldCodec<T>::kNullable; };

// Declares the fields of a type that cannot hold a DeclareFields member; specialise with
// `static void Declare(FieldList<T>& f)`.
template <class T>
struct FieldDeclaration;

template <class T>
class FieldList;

template <class T>
concept HasFieldDeclaration = requires(FieldList<T>& f) { FieldDeclaration<T>::Declare(f); };
// T declares fields itself or inherits a DeclareFields from a base class.
template <class T>
concept DeclaresFields = requires { &T::DeclareFields; } || HasFieldDeclaration<T>;

// ---- the type-erased field list ----

class FieldBase {
 public:
  explicit FieldBase(std::string name) : name_(std::move(name)) {}
  virtual ~FieldBase() = default;
  const std::string& name() const { return name_; }

  // `object` points to the type the field was declared for.
  virtual json::Value Write(const void* object, FieldWriteContext& ctx) const = 0;
  // Reads a copy and stores it only when the whole value was read, so a failure leaves the field
  // as it was.
  virtual void Read(const json::Value& value, void* object, FieldReadContext& ctx) const = 0;
  virtual void Copy(const void* from, void* to) const = 0;
  virtual bool hasRefs() const = 0;
  virtual void Remap(void* object, RefRemapper& remapper) const = 0;

 private:
  std::string name_;
};

class FieldTable {
 public:
  FieldTable() = default;
  FieldTable(FieldTable&&) noexcept = default;
  FieldTable& operator=(FieldTable&&) noexcept = default;

  // A second field of the same name replaces the first (a derived type redeclaring it).
  void Add(std::unique_ptr<FieldBase> field);
  const std::vector<std::unique_ptr<FieldBase>>& fields() const { return fields_; }
  size_t size() const { return fields_.size(); }
  bool empty() const { return fields_.empty(); }
  const FieldBase* Find(std::string_view name) const;
  // Whether any field holds references (computed once, when first asked).
  bool hasRefs() const;

  // An object with every field, in declared order.
  json::Value Write(const void* object, FieldWriteContext& ctx) const;
  // Reads the members of `value` (which must be an object) that name fields, in declared order;
  // missing members leave their fields alone and unknown members are ignored. The first failing
  // field throws a FieldError.
  void Read(const json::Value& value, void* object, FieldReadContext& ctx) const;
  // The same, but a failing field is passed to `report` (with its FieldError text) and keeps its
  // value while the others are read. Returns the number of fields that failed.
  int ReadEach(const json::Value& value, void* object, FieldReadContext& ctx,
               const std::function<void(const FieldError&)>& report) const;
  void Copy(const void* from, void* to) const;
  void Remap(void* object, RefRemapper& remapper) const;

 private:
  std::vector<std::unique_ptr<FieldBase>> fields_;
  mutable int8_t hasRefs_ = -1;  // -1 unknown, 0/1 known, 2 being computed (recursive records)
};

// The field list of T, built from its declaration on first use.
template <class T>
const FieldTable& FieldsOf();

namespace field_detail {

template <class C, class M>
class MemberField final : public FieldBase {
 public:
  MemberField(std::string name, M C::*member) : FieldBase(std::move(name)), member_(member) {}
  json::Value Write(const void* object, FieldWriteContext& ctx) const override {
    return FieldCodec<M>::Write(static_cast<const C*>(object)->*member_, ctx);
  }
  void Read(const json::Value& value, void* object, FieldReadContext& ctx) const override {
    if (value.isNull() && !NullableField<M>) return;
    M& field = static_cast<C*>(object)->*member_;
    M copy = field;
    FieldCodec<M>::Read(value, copy, ctx);
    field = std::move(copy);
  }
  void Copy(const void* from, void* to) const override {
    static_cast<C*>(to)->*member_ = static_cast<const C*>(from)->*member_;
  }
  bool hasRefs() const override { return FieldCodec<M>::HasRefs(); }
  void Remap(void* object, RefRemapper& remapper) const override {
    FieldCodec<M>::Remap(static_cast<C*>(object)->*member_, remapper);
  }

 private:
  M C::*member_;
};

template <class C, class M, class Getter, class Setter>
class PropertyField final : public FieldBase {
 public:
  PropertyField(std::string name, Getter getter, Setter setter)
      : FieldBase(std::move(name)), getter_(getter), setter_(setter) {}
  json::Value Write(const void* object, FieldWriteContext& ctx) const override {
    return FieldCodec<M>::Write(Get(object), ctx);
  }
  void Read(const json::Value& value, void* object, FieldReadContext& ctx) const override {
    if (value.isNull() && !NullableField<M>) return;
    M copy = Get(object);
    FieldCodec<M>::Read(value, copy, ctx);
    Set(object, std::move(copy));
  }
  void Copy(const void* from, void* to) const override { Set(to, Get(from)); }
  bool hasRefs() const override { return FieldCodec<M>::HasRefs(); }
  void Remap(void* object, RefRemapper& remapper) const override {
    M value = Get(object);
    FieldCodec<M>::Remap(value, remapper);
    Set(object, std::move(value));
  }

 private:
  M Get(const void* object) const { return std::invoke(getter_, *static_cast<const C*>(object)); }
  void Set(void* object, M value) const { std::invoke(setter_, *static_cast<C*>(object), std::move(value)); }
  Getter getter_;
  Setter setter_;
};

// A field of base class B seen from derived class C.
template <class C, class B>
class InheritedField final : public FieldBase {
 public:
  explicit InheritedField(const FieldBase* base) : FieldBase(base->name()), base_(base) {}
  json::Value Write(const void* object, FieldWriteContext& ctx) const override {
    return base_->Write(Up(object), ctx);
  }
  void Read(const json::Value& value, void* object, FieldReadContext& ctx) const override {
    base_->Read(value, Up(object), ctx);
  }
  void Copy(const void* from, void* to) const override { base_->Copy(Up(from), Up(to)); }
  bool hasRefs() const override { return base_->hasRefs(); }
  void Remap(void* object, RefRemapper& remapper) const override { base_->Remap(Up(object), remapper); }

 private:
  static const B* Up(const void* p) { return static_cast<const B*>(static_cast<const C*>(p)); }
  static B* Up(void* p) { return static_cast<B*>(static_cast<C*>(p)); }
  const FieldBase* base_;
};

template <class B>
B* OwnerOf(void (*)(FieldList<B>&));

}  // namespace field_detail

// The declaration interface handed to DeclareFields.
template <class C>
class FieldList {
 public:
  explicit FieldList(FieldTable& table) : table_(table) {}

  // A data member (of C or of a base class of C).
  template <class M, class B>
    requires(std::is_object_v<M> && std::is_base_of_v<B, C>)
  FieldList& operator()(std::string_view name, M B::*member) {
    static_assert(FieldType<M>, "not a supported field type: give it DeclareFields or specialise engine::FieldCodec");
    M C::*own = member;
    table_.Add(std::make_unique<field_detail::MemberField<C, M>>(std::string(name), own));
    return *this;
  }

  // A property: a const getter returning the value and a setter taking it.
  template <class Getter, class Setter>
    requires(std::is_member_function_pointer_v<Getter> && std::is_member_function_pointer_v<Setter>)
  FieldList& operator()(std::string_view name, Getter getter, Setter setter) {
    using M = std::remove_cvref_t<std::invoke_result_t<Getter, const C&>>;
    static_assert(FieldType<M>, "not a supported field type: give it DeclareFields or specialise engine::FieldCodec");
    static_assert(std::is_invocable_v<Setter, C&, M>, "the setter must take the getter's value type");
    table_.Add(std::make_unique<field_detail::PropertyField<C, M, Getter, Setter>>(std::string(name), getter, setter));
    return *this;
  }

  // Every field of base class B, declared by B.
  template <class B>
    requires(std::is_base_of_v<B, C> && !std::is_same_v<B, C>)
  FieldList& Inherit() {
    for (const auto& field : FieldsOf<B>().fields())
      table_.Add(std::make_unique<field_detail::InheritedField<C, B>>(field.get()));
    return *this;
  }

 private:
  FieldTable& table_;
};

namespace field_detail {

template <class T>
void Declare(FieldList<T>& f) {
  if constexpr (HasFieldDeclaration<T>) {
    FieldDeclaration<T>::Declare(f);
  } else if constexpr (requires { T::DeclareFields(f); }) {
    T::DeclareFields(f);
  } else {
    // Only a base class declares fields: take its list.
    using Owner = std::remove_pointer_t<decltype(OwnerOf(&T::DeclareFields))>;
    f.template Inherit<Owner>();
  }
}

}  // namespace field_detail

template <class T>
const FieldTable& FieldsOf() {
  static_assert(DeclaresFields<T>, "FieldsOf<T> needs T::DeclareFields or a FieldDeclaration<T>");
  static const FieldTable table = [] {
    FieldTable t;
    FieldList<T> f(t);
    field_detail::Declare<T>(f);
    return t;
  }();
  return table;
}

// ---- codecs of the supported types ----

template <>
struct FieldCodec<bool> {
  static constexpr bool kSupported = true;
  static json::Value Write(bool v, FieldWriteContext&) { return json::Value(v); }
  static void Read(const json::Value& v, bool& out, FieldReadContext&) {
    if (!v.isBool()) field_detail::Mismatch("a boolean", v);
    out = v.AsBool();
  }
  static bool HasRefs() { return false; }
  static void Remap(bool&, RefRemapper&) {}
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct FieldCodec<T> {
  static constexpr bool kSupported = true;
  static json::Value Write(T v, FieldWriteContext&) { return json::Value(v); }
  static void Read(const json::Value& v, T& out, FieldReadContext&) {
    if (!v.isInteger()) field_detail::Mismatch("an integer", v);
    if constexpr (std::is_signed_v<T>) {
      int64_t i = v.AsInt64();
      if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          i > static_cast<int64_t>(std::numeric_limits<T>::max()))
        field_detail::OutOfRange(v, std::is_signed_v<T>, int(sizeof(T) * 8));
      out = static_cast<T>(i);
    } else {
      if (v.AsDouble() < 0) field_detail::OutOfRange(v, std::is_signed_v<T>, int(sizeof(T) * 8));
      uint64_t u = v.AsUInt64();
      if (u > static_cast<uint64_t>(std::numeric_limits<T>::max()))
        field_detail::OutOfRange(v, std::is_signed_v<T>, int(sizeof(T) * 8));
      out = static_cast<T>(u);
    }
  }
  static bool HasRefs() { return false; }
  static void Remap(T&, RefRemapper&) {}
};

template <class T>
  requires std::is_enum_v<T>
struct FieldCodec<T> {
  using U = std::underlying_type_t<T>;
  static constexpr bool kSupported = true;
  static json::Value Write(T v, FieldWriteContext& ctx) { return FieldCodec<U>::Write(static_cast<U>(v), ctx); }
  static void Read(const json::Value& v, T& out, FieldReadContext& ctx) {
    U u{};
    FieldCodec<U>::Read(v, u, ctx);
    out = static_cast<T>(u);
  }
  static bool HasRefs() { return false; }
  static void Remap(T&, RefRemapper&) {}
};

template <class T>
  requires std::is_floating_point_v<T>
struct FieldCodec<T> {
  static constexpr bool kSupported = true;
  static json::Value Write(T v, FieldWriteContext&) {
    if constexpr (std::is_same_v<T, float>) return json::Value(v);
    else return json::Value(static_cast<double>(v));
  }
  static void Read(const json::Value& v, T& out, FieldReadContext&) {
    if (!v.isNumber()) field_detail::Mismatch("a number", v);
    // A number the member cannot hold would be written back as null and lost: refuse it here.
    // (A float takes what rounds to its largest value: the limit is half a unit above it.)
    const double d = v.AsDouble();
    bool fits = std::isfinite(d);
    if constexpr (std::is_same_v<T, float>)
      fits = fits && std::fabs(d) < static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
    if (!fits) field_detail::OutOfRange(v, std::is_same_v<T, float> ? "float" : "double");
    out = static_cast<T>(d);
  }
  static bool HasRefs() { return false; }
  static void Remap(T&, RefRemapper&) {}
};

template <>
struct FieldCodec<std::string> {
  static constexpr bool kSupported = true;
  static json::Value Write(const std::string& v, FieldWriteContext&) { return json::Value(v); }
  static void Read(const json::Value& v, std::string& out, FieldReadContext&) {
    if (!v.isString()) field_detail::Mismatch("a string", v);
    out = v.AsString();
  }
  static bool HasRefs() { return false; }
  static void Remap(std::string&, RefRemapper&) {}
};

template <>
struct FieldCodec<json::Value> {
  static constexpr bool kSupported = true;
  static constexpr bool kNullable = true;
  static json::Value Write(const json::Value& v, FieldWriteContext&) { return v; }
  static void Read(const json::Value& v, json::Value& out, FieldReadContext&) { out = v; }
  static bool HasRefs() { return false; }
  static void Remap(json::Value&, RefRemapper&) {}
};

template <class T>
  requires DeclaresFields<T>
struct FieldCodec<T> {
  static constexpr bool kSupported = true;
  static json::Value Write(const T& v, FieldWriteContext& ctx) { return FieldsOf<T>().Write(&v, ctx); }
  static void Read(const json::Value& v, T& out, FieldReadContext& ctx) { FieldsOf<T>().Read(v, &out, ctx); }
  static bool HasRefs() { return FieldsOf<T>().hasRefs(); }
  static void Remap(T& v, RefRemapper& remapper) {
    if (HasRefs()) FieldsOf<T>().Remap(&v, remapper);
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr bool kSupported = FieldType<T>;
  static json::Value Write(const std::vector<T>& v, FieldWriteContext& ctx) {
    json::Value out = json::Value::EmptyArray();
    auto& items = out.MutableItems();
    items.reserve(v.size());
    for (const auto& e : v) items.push_back(FieldCodec<T>::Write(e, ctx));
    return out;
  }
  static void Read(const json::Value& v, std::vector<T>& out, FieldReadContext& ctx) {
    if (!v.isArray()) field_detail::Mismatch("an array", v);
    out.clear();
    out.reserve(v.size());
    const auto& items = v.items();
    for (size_t i = 0; i < items.size(); ++i) {
      T element{};
      try {
        FieldCodec<T>::Read(items[i], element, ctx);
      } catch (const json::JsonError& e) {
        if constexpr (requires { requires FieldCodec<T>::kReference; }) {
          if (ctx.SkipBadElement(i, e)) element = T{};
          else field_detail::RethrowAtIndex(i);
        } else {
          field_detail::RethrowAtIndex(i);
        }
      }
      out.push_back(std::move(element));
    }
  }
  static bool HasRefs() { return FieldCodec<T>::HasRefs(); }
  static void Remap(std::vector<T>& v, RefRemapper& remapper) {
    if constexpr (!std::is_same_v<T, bool>) {
      if (!HasRefs()) return;
      for (auto& e : v) FieldCodec<T>::Remap(e, remapper);
    }
  }
};

template <class T>
struct FieldCodec<std::optional<T>> {
  static constexpr bool kSupported = FieldType<T>;
  static constexpr bool kNullable = true;
  static json::Value Write(const std::optional<T>& v, FieldWriteContext& ctx) {
    return v ? FieldCodec<T>::Write(*v, ctx) : json::Value();
  }
  static void Read(const json::Value& v, std::optional<T>& out, FieldReadContext& ctx) {
    if (v.isNull()) {
      out.reset();
      return;
    }
    T value = out ? *out : T{};
    FieldCodec<T>::Read(v, value, ctx);
    out = std::move(value);
  }
  static bool HasRefs() { return FieldCodec<T>::HasRefs(); }
  static void Remap(std::optional<T>& v, RefRemapper& remapper) {
    if (v) FieldCodec<T>::Remap(*v, remapper);
  }
};

namespace field_detail {

// JSON objects as string-keyed maps, in the map's iteration order.
template <class Map, class V>
struct MapCodec {
  static constexpr bool kSupported = FieldType<V>;
  static json::Value Write(const Map& m, FieldWriteContext& ctx) {
    json::Value out = json::Value::EmptyObject();
    auto& members = out.MutableMembers();
    members.reserve(m.size());
    for (const auto& [key, value] : m) members.push_back(json::Member{key, FieldCodec<V>::Write(value, ctx)});
    return out;
  }
  static void Read(const json::Value& v, Map& out, FieldReadContext& ctx) {
    if (!v.isObject()) Mismatch("an object", v);
    out.clear();
    if constexpr (requires { out.reserve(size_t{}); }) out.reserve(v.size());
    for (const json::Member& m : v.members()) {
      V value{};
      try {
        FieldCodec<V>::Read(m.value, value, ctx);
      } catch (const json::JsonError&) {
        RethrowWithin(m.key);
      }
      out.insert_or_assign(m.key, std::move(value));
    }
  }
  static bool HasRefs() { return FieldCodec<V>::HasRefs(); }
  static void Remap(Map& m, RefRemapper& remapper) {
    if (!HasRefs()) return;
    for (auto& entry : m) FieldCodec<V>::Remap(entry.second, remapper);
  }
};

}  // namespace field_detail

template <class V>
struct FieldCodec<OrderedMap<std::string, V>> : field_detail::MapCodec<OrderedMap<std::string, V>, V> {};
template <class V>
struct FieldCodec<std::map<std::string, V>> : field_detail::MapCodec<std::map<std::string, V>, V> {};

// References: the context decides how they are written and resolved. Instantiating this needs T
// complete (the checked cast).
template <class T>
struct FieldCodec<Ref<T>> {
  static constexpr bool kSupported = true;
  static constexpr bool kNullable = true;
  static constexpr bool kReference = true;
  static bool Accepts(const Object* o) { return dynamic_cast<const T*>(o) != nullptr; }
  static RefType Type() { return RefType{&typeid(T), &Accepts}; }
  static json::Value Write(const Ref<T>& v, FieldWriteContext& ctx) { return ctx.WriteRef(v.get(), Type()); }
  static void Read(const json::Value& v, Ref<T>& out, FieldReadContext& ctx) {
    out = Ref<T>(dynamic_cast<T*>(ctx.ResolveRef(v, Type())));
  }
  static bool HasRefs() { return true; }
  static void Remap(Ref<T>& v, RefRemapper& remapper) {
    T* current = v.get();
    if (current == nullptr) return;
    Object* replacement = remapper.Remap(current);
    if (replacement != static_cast<Object*>(current)) v = Ref<T>(dynamic_cast<T*>(replacement));
  }
};

// ---- the math types ----

template <>
struct FieldDeclaration<Vector2> {
  static void Declare(FieldList<Vector2>& f) { f("x", &Vector2::x)("y", &Vector2::y); }
};
template <>
struct FieldDeclaration<Vector2Int> {
  static void Declare(FieldList<Vector2Int>& f) { f("x", &Vector2Int::x)("y", &Vector2Int::y); }
};
template <>
struct FieldDeclaration<Vector3> {
  static void Declare(FieldList<Vector3>& f) { f("x", &Vector3::x)("y", &Vector3::y)("z", &Vector3::z); }
};
template <>
struct FieldDeclaration<Vector3Int> {
  static void Declare(FieldList<Vector3Int>& f) { f("x", &Vector3Int::x)("y", &Vector3Int::y)("z", &Vector3Int::z); }
};
template <>
struct FieldDeclaration<Vector4> {
  static void Declare(FieldList<Vector4>& f) {
    f("x", &Vector4::x)("y", &Vector4::y)("z", &Vector4::z)("w", &Vector4::w);
  }
};
template <>
struct FieldDeclaration<Quaternion> {
  static void Declare(FieldList<Quaternion>& f) {
    f("x", &Quaternion::x)("y", &Quaternion::y)("z", &Quaternion::z)("w", &Quaternion::w);
  }
};
template <>
struct FieldDeclaration<Color> {
  static void Declare(FieldList<Color>& f) { f("r", &Color::r)("g", &Color::g)("b", &Color::b)("a", &Color::a); }
};
template <>
struct FieldDeclaration<Color32> {
  static void Declare(FieldList<Color32>& f) {
    f("r", &Color32::r)("g", &Color32::g)("b", &Color32::b)("a", &Color32::a);
  }
};
template <>
struct FieldDeclaration<Rect> {
  static void Declare(FieldList<Rect>& f) {
    f("x", &Rect::x)("y", &Rect::y)("width", &Rect::width)("height", &Rect::height);
  }
};
template <>
struct FieldDeclaration<RectInt> {
  static void Declare(FieldList<RectInt>& f) {
    f("x", &RectInt::x)("y", &RectInt::y)("width", &RectInt::width)("height", &RectInt::height);
  }
};

}  // namespace engine
