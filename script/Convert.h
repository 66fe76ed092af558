#pragma once
// Conversions between C++ values and Lua values: the Convert<T> trait.
//
// Every specialisation provides
//   static void Push(lua_State* L, const T& value);   // pushes exactly one value
//   static T From(lua_State* L, int index);           // may return a reference (bound classes);
//                                                     // throws detail::ArgError on a mismatch
//   static int Is(lua_State* L, int index);           // kNoMatch, kConvertible or kExact: how
//                                                     // well the value fits (overload choice)
//
// Built in:
//   integers (64-bit in Lua; narrower types are range-checked), float/double, bool,
//   std::string / std::string_view / const char* (UTF-8 bytes as they are), std::optional<T> (nil),
//   std::vector<uint8_t> <-> Lua string (byte arrays), std::vector<T> <-> 1-based table,
//   std::map / std::unordered_map <-> table, enums <-> integers,
//   script::Callback / std::function / script::CallbackList <-> Lua functions,
//   bound classes (script::Class<T>, see Registrar.h):
//     T             by value: a copy goes into a userdata and back out (value semantics)
//     std::shared_ptr<T>   shared: the userdata shares ownership (one userdata per pointer)
//     T* (non-Object)      borrowed: the pointee must outlive the script's use (singletons)
//     T* / Ref<T> (engine::Object types)   a userdata holding a Ref; one userdata per object;
//                          using it after the object is destroyed raises "object has been destroyed";
//                          a destroyed object passed where a T* is expected arrives as null.
// App modules add their own types by specialising script::Convert (or simply by binding the class).
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/Callback.h"
#include "script/Core.h"

namespace script {

enum MatchLevel : int { kNoMatch = 0, kConvertible = 1, kExact = 2 };

template <class T, class Enable = void>
struct Convert;

template <class T>
using Bare = std::remove_cvref_t<T>;

template <class T>
void Push(lua_State* L, T&& value) {
  Convert<Bare<T>>::Push(L, std::forward<T>(value));
}

template <class T>
decltype(auto) Get(lua_State* L, int index) {
  return Convert<Bare<T>>::From(L, index);
}

namespace detail {

template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

// Whether T is a pointer to an engine object.
template <class T>
struct IsObjectPointer : std::false_type {};
template <class U>
struct IsObjectPointer<U*> : std::is_base_of<engine::Object, std::remove_cv_t<U>> {};
// Whether T is a std::vector or std::optional of engine object pointers.
template <class T>
struct IsObjectList : std::false_type {};
template <class P, class A>
struct IsObjectList<std::vector<P, A>> : IsObjectPointer<P> {};
template <class T>
struct IsOptionalObject : std::false_type {};
template <class P>
struct IsOptionalObject<std::optional<P>> : IsObjectPointer<P> {};

// ---- Handles across allocations ----
//
// Anything that allocates in the runtime (a string converted or pushed, a userdata, a table) may
// run a collection step, and with it a finalizer that destroys engine objects. So a bound call
// never keeps a raw object pointer across an allocation: arguments are taken off the stack as
// handles and resolved after the last conversion (ArgSlot), and results become handles before
// the first push (Stage).

// Types whose push reads the value before it allocates (and allocates once), so a reference to a
// value inside an object is pushed as it is.
template <class T>
struct PushesInPlace
    : std::bool_constant<std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> ||
                         std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, std::string_view>> {};
template <class T>
struct PushesInPlace<std::shared_ptr<T>> : std::true_type {};

// An engine object held across allocations: null when none was given; "object has been destroyed"
// when one was given and is gone when used.
template <class U>
struct StagedObject {
  engine::Ref<U> ref;
  bool given = false;

  static StagedObject Of(U* object) {
    StagedObject staged;
    staged.ref = engine::Ref<U>(object);
    staged.given = static_cast<bool>(staged.ref);
    return staged;
  }
  U* Resolve() const {
    U* object = ref.get();
    if (given && object == nullptr) ThrowDestroyed();
    return object;
  }
};

// A value ready to push: engine objects (also inside lists, optionals and tuples) as handles,
// everything else as a reference to the value itself.
template <class T>
decltype(auto) Stage(T&& value) {
  using D = Bare<T>;
  if constexpr (IsObjectPointer<D>::value) {
    return StagedObject<std::remove_cv_t<std::remove_pointer_t<D>>>::Of(const_cast<std::remove_cv_t<std::remove_pointer_t<D>>*>(value));
  } else if constexpr (std::is_base_of_v<engine::Object, D>) {
    return StagedObject<D>::Of(const_cast<D*>(&value));
  } else if constexpr (IsObjectList<D>::value) {
    using U = std::remove_cv_t<std::remove_pointer_t<typename D::value_type>>;
    std::vector<StagedObject<U>> staged;
    staged.reserve(value.size());
    for (const auto* object : value) staged.push_back(StagedObject<U>::Of(const_cast<U*>(object)));
    return staged;
  } else if constexpr (IsOptionalObject<D>::value) {
    using U = std::remove_cv_t<std::remove_pointer_t<typename D::value_type>>;
    return value ? std::optional<StagedObject<U>>(StagedObject<U>::Of(const_cast<U*>(*value))) : std::nullopt;
  } else if constexpr (IsTuple<D>::value) {
    return std::apply(
        [](auto&&... element) {
          return std::tuple<decltype(Stage(std::forward<decltype(element)>(element)))...>(
              Stage(std::forward<decltype(element)>(element))...);
        },
        std::forward<T>(value));
  } else if constexpr (std::is_lvalue_reference_v<T> && !PushesInPlace<D>::value) {
    // A copy: the value may live in an object that the first allocation of the push destroys.
    return D(value);
  } else {
    return std::forward<T>(value);
  }
}

// Pushes a function's result: nothing for void, each element of a tuple (out arguments come back
// as extra results), otherwise one value. Returns the number pushed.
template <class R>
int PushResult(lua_State* L, R&& result) {
  decltype(auto) staged = Stage(std::forward<R>(result));
  using S = Bare<decltype(staged)>;
  if constexpr (IsTuple<S>::value) {
    std::apply([L](auto&&... element) { (Convert<Bare<decltype(element)>>::Push(L, element), ...); }, staged);
    return static_cast<int>(std::tuple_size_v<S>);
  } else {
    Convert<S>::Push(L, std::forward<decltype(staged)>(staged));
    return 1;
  }
}

template <class T>
void PushValue(lua_State* L, T&& value) {
  using D = Bare<T>;
  static_assert(alignof(D) <= kUserdataAlign, "bound value types must not need more than the alignment Lua gives userdata");
  const ClassInfo& cls = RequireClass<D>(L);
  auto* box = static_cast<ValueBox<D>*>(lua_newuserdatauv(L, sizeof(ValueBox<D>), 0));
  box->magic = 0;
  D* p = new (box->storage) D(std::forward<T>(value));
  box->hold = Hold::Value;
  box->cls = &cls;
  box->ptr = p;
  box->magic = kBoxMagic;
  AttachMetatable(L, cls);
}

// The bound class instance at `index` as a T&, or ArgError.
template <class T>
T& FromBox(lua_State* L, int index) {
  const ClassInfo& cls = RequireClass<T>(L);
  const Box* box = ToBox(L, index);
  T* p = box != nullptr ? CastBox<T>(box, &cls) : nullptr;
  if (p == nullptr) throw ArgError{index, cls.name};
  return *p;
}

template <class T>
int IsBox(lua_State* L, int index) {
  const ClassInfo* cls = FindClass<T>(L);
  const Box* box = ToBox(L, index);
  return cls != nullptr && box != nullptr && IsA(box->cls, cls) ? kExact : kNoMatch;
}

template <class R>
R DefaultResult() {
  if constexpr (!std::is_void_v<R>) return R{};
}

// Calls a Lua function from C++ (a callback): protected, errors logged, never thrown.
template <class R, class... A>
R CallLua(const LuaFunction& function, const A&... args) {
  StateCore& core = function.core();
  if (core.closed) return DefaultResult<R>();
  EntryScope scope(core);
  lua_State* L = core.L;
  const int base = lua_gettop(L);
  lua_pushcfunction(L, &MessageHandler);
  lua_rawgeti(L, LUA_REGISTRYINDEX, function.ref());
  try {
    [L](auto&&... staged) { (Convert<Bare<decltype(staged)>>::Push(L, staged), ...); }(Stage(args)...);
  } catch (const std::exception& error) {
    lua_settop(L, base);
    LogCallbackError(error.what());
    return DefaultResult<R>();
  }
  constexpr int kResults = std::is_void_v<R> ? 0 : 1;
  if (lua_pcall(L, static_cast<int>(sizeof...(A)), kResults, base + 1) != LUA_OK) {
    LogCallbackError(L);
    lua_settop(L, base);
    return DefaultResult<R>();
  }
  if constexpr (std::is_void_v<R>) {
    lua_settop(L, base);
  } else {
    try {
      R result = Convert<Bare<R>>::From(L, -1);
      lua_settop(L, base);
      return result;
    } catch (const ArgError& error) {
      lua_settop(L, base);
      LogCallbackError(("callback returned a bad value (" + error.expected + " expected)").c_str());
    } catch (const std::exception& error) {
      lua_settop(L, base);
      LogCallbackError(error.what());
    }
    return DefaultResult<R>();
  }
}

template <class R, class... A>
struct LuaCall {
  std::shared_ptr<const LuaFunction> function;
  R operator()(A... args) const { return CallLua<R, A...>(*function, args...); }
};

// Pushes a C++ callable as a Lua function (defined in script/Function.h, included at the end).
template <class F>
void PushCallable(lua_State* L, const char* name, F callable);

// Text of any Lua value, as tostring() gives it (protected against failing __tostring).
std::string DisplayText(lua_State* L, int index);

}  // namespace detail

// ---- Scalars ----

template <>
struct Convert<bool> {
  static void Push(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }
  static bool From(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TBOOLEAN) throw detail::ArgError{index, "boolean"};
    return lua_toboolean(L, index) != 0;
  }
  static int Is(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN ? kExact : kNoMatch; }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Push(lua_State* L, T value) { lua_pushinteger(L, static_cast<lua_Integer>(value)); }
  static T From(lua_State* L, int index) {
    int ok = 0;
    const lua_Integer value = lua_tointegerx(L, index, &ok);
    if (!ok) {
      if (lua_type(L, index) == LUA_TNUMBER)
        throw detail::ArgError{index, "integer", "number has no integer representation"};
      throw detail::ArgError{index, "number"};
    }
    if constexpr (sizeof(T) < sizeof(lua_Integer) || std::is_unsigned_v<T>) {
      if constexpr (std::is_unsigned_v<T>) {
        if (value < 0 || static_cast<uint64_t>(value) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
          throw detail::ArgError{index, "integer", "number out of range"};
      } else if (value < static_cast<lua_Integer>(std::numeric_limits<T>::min()) ||
                 value > static_cast<lua_Integer>(std::numeric_limits<T>::max())) {
        throw detail::ArgError{index, "integer", "number out of range"};
      }
    }
    return static_cast<T>(value);
  }
  static int Is(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) return kNoMatch;
    if (lua_isinteger(L, index)) return kExact;
    int ok = 0;
    lua_tointegerx(L, index, &ok);
    return ok ? kConvertible : kNoMatch;
  }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
  static T From(lua_State* L, int index) {
    int ok = 0;
    const lua_Number value = lua_tonumberx(L, index, &ok);
    if (!ok) throw detail::ArgError{index, "number"};
    return static_cast<T>(value);
  }
  static int Is(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER ? kExact : kNoMatch; }
};

template <class E>
struct Convert<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  static void Push(lua_State* L, E value) { Convert<U>::Push(L, static_cast<U>(value)); }
  static E From(lua_State* L, int index) { return static_cast<E>(Convert<U>::From(L, index)); }
  static int Is(lua_State* L, int index) { return Convert<U>::Is(L, index); }
};

template <>
struct Convert<std::nullptr_t> {
  static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
  static std::nullptr_t From(lua_State*, int) { return nullptr; }
  static int Is(lua_State* L, int index) { return lua_isnoneornil(L, index) ? kExact : kNoMatch; }
};

// ---- Texts ----

template <>
struct Convert<std::string_view> {
  static void Push(lua_State* L, std::string_view value) { lua_pushlstring(L, value.data(), value.size()); }
  // A view of the Lua string: valid while the value stays on the stack (the call's arguments).
  static std::string_view From(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) throw detail::ArgError{index, "string"};
    size_t size = 0;
    const char* data = lua_tolstring(L, index, &size);
    return {data, size};
  }
  static int Is(lua_State* L, int index) {
    const int type = lua_type(L, index);
    return type == LUA_TSTRING ? kExact : type == LUA_TNUMBER ? kConvertible : kNoMatch;
  }
};

template <>
struct Convert<std::string> {
  static void Push(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }
  static std::string From(lua_State* L, int index) { return std::string(Convert<std::string_view>::From(L, index)); }
  static int Is(lua_State* L, int index) { return Convert<std::string_view>::Is(L, index); }
};

template <>
struct Convert<const char*> {
  static void Push(lua_State* L, const char* value) {
    if (value == nullptr) lua_pushnil(L);
    else lua_pushstring(L, value);
  }
  static const char* From(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return nullptr;
    return Convert<std::string_view>::From(L, index).data();
  }
  static int Is(lua_State* L, int index) {
    return lua_isnoneornil(L, index) ? kConvertible : Convert<std::string_view>::Is(L, index);
  }
};
template <>
struct Convert<char*> : Convert<const char*> {};

// Any value as tostring() shows it (for logging functions such as Debug.Log).
struct AnyText {
  std::string text;
};
template <>
struct Convert<AnyText> {
  static void Push(lua_State* L, const AnyText& value) { Convert<std::string>::Push(L, value.text); }
  static AnyText From(lua_State* L, int index) { return AnyText{detail::DisplayText(L, index)}; }
  static int Is(lua_State*, int) { return kConvertible; }
};

// ---- Optional values ----

template <class T>
struct Convert<std::optional<T>> {
  static void Push(lua_State* L, const std::optional<T>& value) {
    if (value) Convert<T>::Push(L, *value);
    else lua_pushnil(L);
  }
  static void Push(lua_State* L, std::optional<T>&& value) {
    if (value) Convert<T>::Push(L, std::move(*value));
    else lua_pushnil(L);
  }
  static std::optional<T> From(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return std::nullopt;
    return std::optional<T>(Convert<T>::From(L, index));
  }
  static int Is(lua_State* L, int index) {
    return lua_isnoneornil(L, index) ? kConvertible : Convert<T>::Is(L, index);
  }
};

// ---- Byte arrays, lists and maps ----

template <>
struct Convert<std::vector<uint8_t>> {
  static void Push(lua_State* L, const std::vector<uint8_t>& bytes) {
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // A Lua string (its bytes), or a table of numbers 0..255.
  static std::vector<uint8_t> From(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) {
      size_t size = 0;
      const char* data = lua_tolstring(L, index, &size);
      return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + size);
    }
    if (lua_type(L, index) != LUA_TTABLE) throw detail::ArgError{index, "string"};
    index = lua_absindex(L, index);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, index));
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, index, i);
      int ok = 0;
      const lua_Integer value = lua_tointegerx(L, -1, &ok);
      lua_pop(L, 1);
      if (!ok || value < 0 || value > 255) throw detail::ArgError{index, "string", "byte table holds a value outside 0..255"};
      out.push_back(static_cast<uint8_t>(value));
    }
    return out;
  }
  static int Is(lua_State* L, int index) {
    const int type = lua_type(L, index);
    return type == LUA_TSTRING ? kExact : type == LUA_TTABLE ? kConvertible : kNoMatch;
  }
};

template <class T, class A>
struct Convert<std::vector<T, A>> {
  static void Push(lua_State* L, const std::vector<T, A>& list) {
    lua_createtable(L, static_cast<int>(list.size()), 0);
    lua_Integer i = 0;
    for (const auto& element : list) {
      Convert<T>::Push(L, element);
      lua_rawseti(L, -2, ++i);
    }
  }
  static std::vector<T, A> From(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) throw detail::ArgError{index, "table"};
    index = lua_absindex(L, index);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, index));
    std::vector<T, A> out;
    out.reserve(static_cast<size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, index, i);
      try {
        out.push_back(Convert<T>::From(L, -1));
      } catch (const detail::ArgError& error) {
        lua_pop(L, 1);
        throw detail::ArgError{index, "table",
                               "element " + std::to_string(i) + " is not a " + error.expected};
      }
      lua_pop(L, 1);
    }
    return out;
  }
  static int Is(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE ? kExact : kNoMatch; }
};

namespace detail {
template <class Map>
struct MapConvert {
  using K = typename Map::key_type;
  using V = typename Map::mapped_type;
  static void Push(lua_State* L, const Map& map) {
    lua_createtable(L, 0, static_cast<int>(map.size()));
    for (const auto& [key, value] : map) {
      Convert<K>::Push(L, key);
      Convert<V>::Push(L, value);
      lua_rawset(L, -3);
    }
  }
  static Map From(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) throw ArgError{index, "table"};
    index = lua_absindex(L, index);
    Map out;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
      lua_pushvalue(L, -2);  // converting a copy keeps lua_next's key untouched
      try {
        K key = Convert<K>::From(L, -1);
        out.insert_or_assign(std::move(key), V(Convert<V>::From(L, -2)));
      } catch (const ArgError& error) {
        lua_pop(L, 3);
        throw ArgError{index, "table", "an entry is not a " + error.expected};
      }
      lua_pop(L, 2);
    }
    return out;
  }
  static int Is(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE ? kExact : kNoMatch; }
};
}  // namespace detail

template <class K, class V, class C, class A>
struct Convert<std::map<K, V, C, A>> : detail::MapConvert<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Convert<std::unordered_map<K, V, H, E, A>> : detail::MapConvert<std::unordered_map<K, V, H, E, A>> {};

// ---- Bound classes ----

// The primary template: classes bound with script::Class<T>.
template <class T, class Enable>
struct Convert {
  static_assert(std::is_class_v<T>, "no script conversion for this type");

  static void Push(lua_State* L, const T& value) {
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      detail::PushObject(L, const_cast<T*>(&value), detail::FindClass<T>(L));
    } else {
      detail::PushValue(L, value);
    }
  }
  static void Push(lua_State* L, T&& value)
    requires(!std::is_base_of_v<engine::Object, T>)
  {
    detail::PushValue(L, std::move(value));
  }
  // A reference to the instance inside the userdata (valid while the value is on the stack).
  static T& From(lua_State* L, int index) { return detail::FromBox<T>(L, index); }
  static int Is(lua_State* L, int index) { return detail::IsBox<T>(L, index); }
};

template <class T>
struct Convert<T*> {
  using U = std::remove_cv_t<T>;
  static void Push(lua_State* L, T* value) {
    if (value == nullptr) {
      lua_pushnil(L);
    } else if constexpr (std::is_base_of_v<engine::Object, U>) {
      detail::PushObject(L, const_cast<U*>(value), detail::FindClass<U>(L));
    } else {
      detail::PushBorrowed(L, const_cast<U*>(value), detail::RequireClass<U>(L));
    }
  }
  // Nil gives null; so does a destroyed engine object.
  static T* From(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return nullptr;
    const detail::Box* box = detail::ToBox(L, index);
    if constexpr (std::is_base_of_v<engine::Object, U>) {
      const detail::ClassInfo* cls = detail::FindClass<U>(L);
      if (box == nullptr || box->hold != detail::Hold::Object) throw detail::ArgError{index, ExpectedName(L, cls)};
      if (cls != nullptr && !detail::IsA(box->cls, cls)) throw detail::ArgError{index, cls->name};
      engine::Object* object = static_cast<const detail::ObjectBox*>(box)->ref.get();
      if (object == nullptr) return nullptr;
      if (cls != nullptr) return static_cast<U*>(object);
      // Not bound itself: any bound object that is a U.
      U* typed = dynamic_cast<U*>(object);
      if (typed == nullptr) throw detail::ArgError{index, ExpectedName(L, cls)};
      return typed;
    } else {
      const detail::ClassInfo& cls = detail::RequireClass<U>(L);
      U* p = box != nullptr ? detail::CastBox<U>(box, &cls) : nullptr;
      if (p == nullptr) throw detail::ArgError{index, cls.name};
      return p;
    }
  }
  static int Is(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return kConvertible;
    const detail::Box* box = detail::ToBox(L, index);
    if (box == nullptr) return kNoMatch;
    const detail::ClassInfo* cls = detail::FindClass<U>(L);
    if (cls != nullptr) return detail::IsA(box->cls, cls) ? kExact : kNoMatch;
    if constexpr (std::is_base_of_v<engine::Object, U>) {
      if (box->hold != detail::Hold::Object) return kNoMatch;
      engine::Object* object = static_cast<const detail::ObjectBox*>(box)->ref.get();
      return object == nullptr || dynamic_cast<U*>(object) != nullptr ? kExact : kNoMatch;
    }
    return kNoMatch;
  }

 private:
  static std::string ExpectedName(lua_State*, const detail::ClassInfo* cls) {
    return cls != nullptr ? std::string(cls->name) : detail::TypeName(typeid(U));
  }
};

template <class U>
struct Convert<detail::StagedObject<U>> {
  static void Push(lua_State* L, const detail::StagedObject<U>& staged) {
    if (!staged.given) {
      lua_pushnil(L);
      return;
    }
    staged.Resolve();
    detail::PushObject(L, engine::Ref<engine::Object>(staged.ref), detail::FindClass<U>(L));
  }
};

template <class T>
struct Convert<engine::Ref<T>> {
  static void Push(lua_State* L, const engine::Ref<T>& ref) {
    if constexpr (std::is_base_of_v<engine::Object, T> && !std::is_same_v<T, engine::Object>) {
      detail::PushObject(L, engine::Ref<engine::Object>(ref), detail::FindClass<T>(L));
    } else {
      detail::PushObject(L, ref, detail::FindClass<T>(L));
    }
  }
  static engine::Ref<T> From(lua_State* L, int index) { return engine::Ref<T>(Convert<T*>::From(L, index)); }
  static int Is(lua_State* L, int index) { return Convert<T*>::Is(L, index); }
};

template <class T>
struct Convert<std::shared_ptr<T>> {
  using U = std::remove_cv_t<T>;
  static_assert(!std::is_base_of_v<engine::Object, U>, "engine objects are owned by the engine: pass T* or Ref<T>");
  static void Push(lua_State* L, const std::shared_ptr<T>& value) {
    if (value == nullptr) {
      lua_pushnil(L);
      return;
    }
    U* p = const_cast<U*>(value.get());
    detail::PushShared(L, std::shared_ptr<void>(value, p), p, detail::RequireClass<U>(L));
  }
  static std::shared_ptr<T> From(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return nullptr;
    const detail::ClassInfo& cls = detail::RequireClass<U>(L);
    const detail::Box* box = detail::ToBox(L, index);
    U* p = box != nullptr ? detail::CastBox<U>(box, &cls) : nullptr;
    if (p == nullptr) throw detail::ArgError{index, cls.name};
    if (box->hold != detail::Hold::Shared) throw detail::ArgError{index, cls.name, std::string(cls.name) + " is not a shared instance"};
    return std::shared_ptr<T>(static_cast<const detail::SharedBox*>(box)->owner, p);
  }
  static int Is(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return kConvertible;
    return detail::IsBox<U>(L, index);
  }
};

// ---- Callbacks ----

template <class R, class... A>
struct Convert<Callback<R(A...)>> {
  using C = Callback<R(A...)>;
  // The original Lua function when the callback came from this State; nil when empty or stale.
  static void Push(lua_State* L, const C& callback) {
    if (!callback) {
      lua_pushnil(L);
    } else if (const LuaFunction* function = callback.lua()) {
      if (&function->core() == detail::Data(L).core) lua_rawgeti(L, LUA_REGISTRYINDEX, function->ref());
      else detail::PushCallable(L, "callback", callback);
    } else {
      detail::PushCallable(L, "callback", callback);
    }
  }
  static C From(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return C();
    if (lua_type(L, index) != LUA_TFUNCTION) throw detail::ArgError{index, "function"};
    auto function = std::make_shared<const LuaFunction>(L, index);
    return C(detail::LuaCall<R, A...>{function}, function);
  }
  static int Is(lua_State* L, int index) {
    const int type = lua_type(L, index);
    return type == LUA_TFUNCTION ? kExact : type <= LUA_TNIL ? kConvertible : kNoMatch;
  }
};

template <class R, class... A>
struct Convert<std::function<R(A...)>> {
  using F = std::function<R(A...)>;
  static void Push(lua_State* L, const F& function) {
    if (!function) lua_pushnil(L);
    else detail::PushCallable(L, "callback", function);
  }
  static F From(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return F();
    if (lua_type(L, index) != LUA_TFUNCTION) throw detail::ArgError{index, "function"};
    return F(detail::LuaCall<R, A...>{std::make_shared<const LuaFunction>(L, index)});
  }
  static int Is(lua_State* L, int index) { return Convert<Callback<R(A...)>>::Is(L, index); }
};

template <class... A>
struct Convert<CallbackList<A...>> {
  using List = CallbackList<A...>;
  using Entry = typename List::Entry;
  // Nil for an empty list, the function itself for one entry, else a function calling them all.
  static void Push(lua_State* L, const List& list) {
    if (list.empty()) lua_pushnil(L);
    else if (list.size() == 1) Convert<Entry>::Push(L, list.entries().front());
    else detail::PushCallable(L, "callbacks", [list](A... args) { list.Invoke(args...); });
  }
  // Nil empties the list; a function gives a list of it alone; a table of functions, all of them.
  static List From(lua_State* L, int index) {
    List list;
    if (lua_type(L, index) == LUA_TTABLE) {
      const int table = lua_absindex(L, index);
      const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, table));
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, table, i);
        try {
          list.Add(Convert<Entry>::From(L, -1));
        } catch (const detail::ArgError&) {
          lua_pop(L, 1);
          throw detail::ArgError{table, "function", "a list entry is not a function"};
        }
        lua_pop(L, 1);
      }
      return list;
    }
    list.Add(Convert<Entry>::From(L, index));
    return list;
  }
  static int Is(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TTABLE ? kConvertible : Convert<Entry>::Is(L, index);
  }
};

}  // namespace script

// The definitions behind PushCallable (they use the conversions above).
#include "script/Function.h"
