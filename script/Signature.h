#pragma once
// The script-side types of bound callables, recorded when a member is declared so that the surface
// can be described to editors (script/Annotations.h) from the registry itself.
//
// A type text is a Lua language server type ("number", "string?", "Vector3[]"). Classes are written
// "@<type id>;" and enums "#<type id>;", named when the text is read, since a class may be bound
// after a member that uses it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/object/Ref.h"
#include "script/Callback.h"
#include "script/Convert.h"
#include "script/Core.h"
#include "script/Function.h"
#include "script/SurfaceRecords.h"

namespace script {

namespace detail {

template <class T>
std::string TypeText();

template <class T>
struct TypeTextOf {
  static std::string Get() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) return "boolean";
    else if constexpr (std::is_integral_v<U>) return "integer";
    else if constexpr (std::is_floating_point_v<U>) return "number";
    else if constexpr (std::is_enum_v<U>) return "#" + std::to_string(TypeId<U>()) + ";";
    else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view> ||
                       std::is_same_v<U, const char*> || std::is_same_v<U, char*> || std::is_same_v<U, AnyText>)
      return "string";
    else if constexpr (std::is_same_v<U, std::nullptr_t>) return "nil";
    else if constexpr (std::is_pointer_v<U>) return TypeText<std::remove_pointer_t<U>>() + "?";
    else if constexpr (std::is_class_v<U>) return "@" + std::to_string(TypeId<U>()) + ";";
    else return "any";
  }
};
template <class T>
struct TypeTextOf<std::optional<T>> {
  static std::string Get() {
    std::string inner = TypeText<T>();
    return inner.ends_with('?') ? inner : inner + "?";
  }
};
template <class A>
struct TypeTextOf<std::vector<uint8_t, A>> {
  static std::string Get() { return "string"; }
};
template <class T, class A>
struct TypeTextOf<std::vector<T, A>> {
  static std::string Get() {
    std::string inner = TypeText<T>();
    if (inner.ends_with('?')) inner.pop_back();
    return inner + "[]";
  }
};
template <class K, class V, class C, class A>
struct TypeTextOf<std::map<K, V, C, A>> {
  static std::string Get() { return "table<" + TypeText<K>() + ", " + TypeText<V>() + ">"; }
};
template <class K, class V, class H, class E, class A>
struct TypeTextOf<std::unordered_map<K, V, H, E, A>> {
  static std::string Get() { return "table<" + TypeText<K>() + ", " + TypeText<V>() + ">"; }
};
template <class T>
struct TypeTextOf<std::shared_ptr<T>> {
  static std::string Get() { return TypeText<T>() + "?"; }
};
template <class T>
struct TypeTextOf<engine::Ref<T>> {
  static std::string Get() { return TypeText<T>() + "?"; }
};
template <class R, class... A>
struct TypeTextOf<std::function<R(A...)>> {
  static std::string Get() { return "function"; }
};
template <class R, class... A>
struct TypeTextOf<Callback<R(A...)>> {
  static std::string Get() { return "function"; }
};
template <class... A>
struct TypeTextOf<CallbackList<A...>> {
  static std::string Get() { return "function|function[]"; }
};

template <class T>
std::string TypeText() {
  return TypeTextOf<std::remove_cvref_t<T>>::Get();
}

// The results as the script sees them: nothing for void, each element of a tuple (out arguments).
template <class R>
struct ResultTexts {
  static void Add(std::vector<std::string>& out) {
    if constexpr (!std::is_void_v<R>) out.push_back(TypeText<R>());
  }
};
template <class... R>
struct ResultTexts<std::tuple<R...>> {
  static void Add(std::vector<std::string>& out) { (out.push_back(TypeText<R>()), ...); }
};

template <class Ret, class... A>
FormText MakeFormText(TypeList<A...>*) {
  FormText form;
  (form.params.push_back(TypeText<A>()), ...);
  ResultTexts<std::remove_cvref_t<Ret>>::Add(form.results);
  return form;
}

// The form text of a bound callable (self left out for methods).
template <bool IsMethod, class F>
FormText FormTextOf() {
  using S = Sig<F>;
  using Params = typename ParamsOf<IsMethod, typename S::Args>::type;
  return MakeFormText<typename S::Ret>(static_cast<Params*>(nullptr));
}

// A property's value type, as the one result of a form without parameters.
template <class V>
FormText ValueTextOf() {
  FormText form;
  form.results.push_back(TypeText<V>());
  return form;
}

// Records a declaration (script/Runtime.cpp). `owner` is null for a global function.
void RecordMember(lua_State* L, const ClassInfo* owner, std::string_view name, MemberKind kind, bool writable,
                  std::vector<FormText (*)()> forms);
void RecordEnum(lua_State* L, std::string_view name, int typeId);

}  // namespace detail
}  // namespace script
