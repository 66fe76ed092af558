#pragma once
// The registrar: one place per class declares its script interface.
//
//   void RegisterCoreLua(script::State& s) {
//     script::Class<Loader>(s, "Loader")
//         .Base<engine::MonoBehaviour>()                 // sees the base's members (bound first)
//         .StaticProperty("Instance", &Loader::Instance) // Loader.Instance
//         .Method("LoadAssetBundle", &Loader::LoadAssetBundle)   // Loader.Instance:LoadAssetBundle(..)
//         .Method("PlayEvent",                           // two forms, chosen by argument types
//                 [](AudioManager& m, engine::AudioClip* clip) { return m.PlayEvent(clip); },
//                 [](AudioManager& m, const std::string& evt) { return m.PlayEvent(evt); })
//         .Field("referenceCount", &ABInfo::referenceCount)      // read and write
//         .Property("magnitude", &Vector3::magnitude)            // read-only
//         .Property("name", &Object::name, &Object::SetName)     // read and write via accessors
//         .StaticMethod("GetTimeSp", &Tools::GetTimeSp)          // Tools.GetTimeSp()
//         .StaticField("timeDiff", &Tools::timeDiff)
//         .Constructor(script::Ctor<ABInfo>(), script::SharedCtor<ABInfo, std::string>())
//         .Operator(script::Op::Add, ...);
//     script::Enum<Server>(s, "Server", {{"MITest", Server::MITest}, ...});
//   }
//
// Rules:
// - Every bound class is a global table of its name. Static members use the dot form, instance
//   members the colon form; fields and properties read and write as plain members. Reading or
//   writing any member that was not declared raises "<Class> has no member '<name>'"; writing a
//   read-only one raises "<Class>.<name> is read-only".
// - Method forms take self first (a member function pointer, or a callable whose first parameter
//   is T&, const T&, T* or a base of T). Callables must not be generic lambdas.
// - Several forms under one name are overloads: the form whose parameter count equals the number
//   of arguments and whose parameter types fit them best is called (ties go to the form declared
//   first). A single form ignores extra arguments; missing arguments read as nil.
// - Out arguments: an operation's out arguments are not passed by the script; the bound callable
//   returns std::tuple<result, out1, out2...> (or std::tuple<out1...> when there is no result)
//   and the script receives them as extra return values in that order.
// - C++ exceptions thrown by a bound callable become Lua errors with their what() text.
// - Converting an argument or pushing a result may run the collector and so a finalizer that
//   destroys objects. Self and every engine object argument are resolved through their handles
//   after the last conversion, and results become handles before the first push: an object
//   destroyed meanwhile raises "object has been destroyed" instead of being used.
// - Engine objects (engine::Object types) are held by Ref; other classes by value, by
//   std::shared_ptr or borrowed, according to what the C++ side pushes (see Convert.h). A bound
//   callable that returns a record by value or by reference (T, T&, const T&) gives the script a
//   copy; return std::shared_ptr<T> (or T* for an instance that outlives the State, such as a
//   Singleton) when the script must see the C++ instance itself.
// - A Field whose type is a record (a class with DeclareFields) reads as the owner's own record:
//   `loader.channelConfig.environment = "x"` changes the loader's. Other class-typed fields
//   (Vector3, Color, ...) read as copies.
// - "Outer.Inner" as a class name nests the class in the bound class Outer (`Loader.ChannelConfig`).
// - Instance methods are reachable from the class table too (`GameObject.SetActive(go, true)`).
// - Constructors return T, std::shared_ptr<T>, or (engine objects) the new object's pointer.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/Convert.h"
#include "script/Function.h"
#include "script/Signature.h"
#include "script/State.h"

namespace script {


enum class Op { Add, Sub, Mul, Div, Mod, Pow, Unm, IDiv, Eq, Lt, Le, Concat, Len, ToString, Call };

// A constructor form building T by value from A...
template <class T, class... A>
auto Ctor() {
  return [](A... args) { return T(std::forward<A>(args)...); };
}
// A constructor form building a shared T from A... (reference semantics for scripts).
template <class T, class... A>
auto SharedCtor() {
  return [](A... args) { return std::make_shared<T>(std::forward<A>(args)...); };
}

namespace detail {

// ---- Properties and fields ----

struct NoSetter {};

template <class T>
T* MemberSelf(lua_State* L, const Member* member) {
  return CheckSelf<T>(L, member->name, member->owner);
}

template <class T, class G, class S>
struct PropertyData : Member {
  G getter;
  S setter;
  PropertyData(G g, S s) : getter(std::move(g)), setter(std::move(s)) {
    get = &Get;
    if constexpr (!std::is_same_v<S, NoSetter>) set = &Set;
  }
  static int Get(lua_State* L, const Member* member) {
    const auto* self = static_cast<const PropertyData*>(member);
    using Self = typename Split<typename Sig<G>::Args>::Head;
    return PushResult(L, std::invoke(self->getter, SelfArg<Self>(MemberSelf<T>(L, member))));
  }
  static void Set(lua_State* L, const Member* member) {
    if constexpr (!std::is_same_v<S, NoSetter>) {
      const auto* self = static_cast<const PropertyData*>(member);
      using Args = typename Sig<S>::Args;
      using Self = typename Split<Args>::Head;
      using V = typename Split<typename Split<Args>::Tail>::Head;
      MemberSelf<T>(L, member);
      auto value = ArgSlot<V>::Take(L, 3);
      T* object = MemberSelf<T>(L, member);  // again: converting the value may have destroyed it
      std::invoke(self->setter, SelfArg<Self>(object), ArgSlot<V>::Resolve(value));
    }
  }
};

// A record: a plain class with declared fields (not an engine object, not a value type such as
// Vector3). A record field reads as the owner's own record, so `a.config.x = 1` changes `a`.
template <class M>
concept RecordField = std::is_class_v<M> && !std::is_base_of_v<engine::Object, M> && requires { &M::DeclareFields; };

template <class T, class C, class M>
struct FieldData : Member {
  M C::*field;
  explicit FieldData(M C::*f) : field(f) {
    get = &Get;
    if constexpr (!std::is_const_v<M>) set = &Set;
  }
  static int Get(lua_State* L, const Member* member) {
    const auto* self = static_cast<const FieldData*>(member);
    C& object = *MemberSelf<T>(L, member);
    if constexpr (RecordField<std::remove_cv_t<M>>) {
      PushMemberRecord(L, 1, const_cast<std::remove_cv_t<M>*>(&(object.*(self->field))),
                       RequireClass<std::remove_cv_t<M>>(L));
      return 1;
    } else {
      return PushResult(L, object.*(self->field));
    }
  }
  static void Set(lua_State* L, const Member* member) {
    if constexpr (!std::is_const_v<M>) {
      const auto* self = static_cast<const FieldData*>(member);
      MemberSelf<T>(L, member);
      auto value = ArgSlot<M&&>::Take(L, 3);
      C& object = *MemberSelf<T>(L, member);  // again: converting the value may have destroyed it
      object.*(self->field) = ArgSlot<M&&>::Resolve(value);
    }
  }
};

template <class G, class S>
struct StaticPropertyData : Member {
  G getter;
  S setter;
  StaticPropertyData(G g, S s) : getter(std::move(g)), setter(std::move(s)) {
    get = &Get;
    if constexpr (!std::is_same_v<S, NoSetter>) set = &Set;
  }
  static int Get(lua_State* L, const Member* member) {
    return PushResult(L, std::invoke(static_cast<const StaticPropertyData*>(member)->getter));
  }
  static void Set(lua_State* L, const Member* member) {
    if constexpr (!std::is_same_v<S, NoSetter>) {
      using V = typename Split<typename Sig<S>::Args>::Head;
      auto value = ArgSlot<V>::Take(L, 3);
      std::invoke(static_cast<const StaticPropertyData*>(member)->setter, ArgSlot<V>::Resolve(value));
    }
  }
};

template <class V>
struct StaticFieldData : Member {
  V* variable;
  explicit StaticFieldData(V* v) : variable(v) {
    get = &Get;
    if constexpr (!std::is_const_v<V>) set = &Set;
  }
  static int Get(lua_State* L, const Member* member) {
    return PushResult(L, *static_cast<const StaticFieldData*>(member)->variable);
  }
  static void Set(lua_State* L, const Member* member) {
    if constexpr (!std::is_const_v<V>) {
      auto value = ArgSlot<V&&>::Take(L, 3);
      *static_cast<const StaticFieldData*>(member)->variable = ArgSlot<V&&>::Resolve(value);
    }
  }
};

// ---- Class tables (script/Runtime.cpp) ----

struct ClassTraits {
  const std::type_info* type = nullptr;
  int typeId = 0;
  bool isObject = false;
  bool (*isInstance)(const engine::Object*) = nullptr;
  void (*destroy)(void*) = nullptr;
};

enum class Slot { Method, Getter, Setter, Static, StaticGetter, StaticSetter };

// Creates the class (metatable, class table, global) or returns the one already bound for the type.
ClassInfo& OpenClass(lua_State* L, std::string_view name, const ClassTraits& traits);
void SetBase(lua_State* L, ClassInfo& cls, const ClassInfo& base, void* (*toBase)(void*));
// "Class.member", interned.
const char* Qualify(lua_State* L, const ClassInfo& cls, std::string_view member);
// Pops the value on top into the member table `slot` under `name` (logic_error when declared twice).
void AddMember(lua_State* L, ClassInfo& cls, std::string_view name, Slot slot);
// Pops the function on top into the class table's __call.
void SetConstructor(lua_State* L, ClassInfo& cls);
// Pops the function on top into the metatable field `event` ("__add", ...).
void SetMetamethod(lua_State* L, ClassInfo& cls, Op op);
// Defines a global table of named integers (undeclared names raise errors).
void DefineEnum(lua_State* L, std::string_view name, const std::vector<std::pair<std::string_view, lua_Integer>>& values);
// Pops the value on top into the global `name`.
void SetGlobalValue(lua_State* L, std::string_view name);
const char* Intern(lua_State* L, std::string_view text);
lua_State* CheckOpen(const State& state);

}  // namespace detail

template <class T>
class Class {
 public:
  Class(State& state, std::string_view name) : Class(detail::CheckOpen(state), name) {}
  Class(lua_State* L, std::string_view name) : L_(L), cls_(&detail::OpenClass(L, name, Traits())) {}

  // Inherits the members of the bound base class B (static members included).
  template <class B>
  Class& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B> needs a base class of T");
    detail::SetBase(L_, *cls_, detail::RequireClass<B>(L_), &Upcast<B>);
    return *this;
  }

  // Constructor forms, called as `ClassName(args...)`; each returns T, std::shared_ptr<T> or (for
  // engine objects) T*.
  template <class... F>
  Class& Constructor(F... forms) {
    detail::PushFunction<2>(L_, cls_->name, nullptr, &detail::FunctionThunk<2, F...>, std::move(forms)...);
    detail::SetConstructor(L_, *cls_);
    detail::RecordMember(L_, cls_, "__call", detail::MemberKind::Constructor, false,
                         {&detail::FormTextOf<false, F>...});
    return *this;
  }

  template <class... F>
  Class& Method(std::string_view name, F... forms) {
    static_assert(sizeof...(F) > 0, "a method needs at least one form");
    detail::PushFunction<2>(L_, detail::Qualify(L_, *cls_, name), cls_, &detail::MethodThunk<T, F...>,
                            std::move(forms)...);
    detail::AddMember(L_, *cls_, name, detail::Slot::Method);
    detail::RecordMember(L_, cls_, name, detail::MemberKind::Method, false, {&detail::FormTextOf<true, F>...});
    return *this;
  }

  template <class... F>
  Class& StaticMethod(std::string_view name, F... forms) {
    static_assert(sizeof...(F) > 0, "a static method needs at least one form");
    detail::PushFunction<1>(L_, detail::Qualify(L_, *cls_, name), nullptr, &detail::FunctionThunk<1, F...>,
                            std::move(forms)...);
    detail::AddMember(L_, *cls_, name, detail::Slot::Static);
    detail::RecordMember(L_, cls_, name, detail::MemberKind::StaticMethod, false, {&detail::FormTextOf<false, F>...});
    return *this;
  }

  // A data member, read and write (read-only when const). C may be T or a base of T.
  template <class C, class M>
  Class& Field(std::string_view name, M C::*field) {
    static_assert(std::is_base_of_v<C, T>, "the field must belong to the class or a base");
    auto* data = detail::NewPayload<detail::FieldData<T, C, M>>(L_, field);
    AddAccessor(name, data, &detail::ValueTextOf<M>);
    return *this;
  }
  // A data member that scripts may only read.
  template <class C, class M>
  Class& ReadOnlyField(std::string_view name, M C::*field) {
    return Property(name, [field](const T& self) -> const M& { return static_cast<const C&>(self).*field; });
  }

  // A read-only property: `getter` takes self (a const member function or a callable).
  template <class G>
  Class& Property(std::string_view name, G getter) {
    auto* data = detail::NewPayload<detail::PropertyData<T, G, detail::NoSetter>>(L_, std::move(getter), detail::NoSetter{});
    AddAccessor(name, data, &detail::ValueTextOf<typename detail::Sig<G>::Ret>);
    return *this;
  }
  // A read and write property: `setter` takes self and the value.
  template <class G, class S>
  Class& Property(std::string_view name, G getter, S setter) {
    auto* data = detail::NewPayload<detail::PropertyData<T, G, S>>(L_, std::move(getter), std::move(setter));
    AddAccessor(name, data, &detail::ValueTextOf<typename detail::Sig<G>::Ret>);
    return *this;
  }

  // A static variable, read and write (read-only when const).
  template <class V>
  Class& StaticField(std::string_view name, V* variable) {
    auto* data = detail::NewPayload<detail::StaticFieldData<V>>(L_, variable);
    AddStaticAccessor(name, data, &detail::ValueTextOf<V>);
    return *this;
  }
  // A static property: `getter` takes nothing; `setter` takes the value.
  template <class G>
  Class& StaticProperty(std::string_view name, G getter) {
    auto* data = detail::NewPayload<detail::StaticPropertyData<G, detail::NoSetter>>(L_, std::move(getter), detail::NoSetter{});
    AddStaticAccessor(name, data, &detail::ValueTextOf<typename detail::Sig<G>::Ret>);
    return *this;
  }
  template <class G, class S>
  Class& StaticProperty(std::string_view name, G getter, S setter) {
    auto* data = detail::NewPayload<detail::StaticPropertyData<G, S>>(L_, std::move(getter), std::move(setter));
    AddStaticAccessor(name, data, &detail::ValueTextOf<typename detail::Sig<G>::Ret>);
    return *this;
  }

  // Operator forms: plain callables taking the operands (ToString and Len take the instance).
  template <class... F>
  Class& Operator(Op op, F... forms) {
    const char* name = detail::Qualify(L_, *cls_, OpName(op));
    if (op == Op::Eq) detail::PushFunction<1>(L_, name, nullptr, &detail::EqualThunk<F...>, std::move(forms)...);
    else detail::PushFunction<1>(L_, name, nullptr, &detail::FunctionThunk<1, F...>, std::move(forms)...);
    detail::SetMetamethod(L_, *cls_, op);
    detail::RecordMember(L_, cls_, OpName(op), detail::MemberKind::Operator, false, {&detail::FormTextOf<false, F>...});
    return *this;
  }

  // A hand-written lua_CFunction as a method or static function. It must follow the binding's
  // error rule itself: no Lua error may be raised while a C++ object with a destructor is alive.
  Class& RawMethod(std::string_view name, lua_CFunction function) {
    lua_pushcfunction(L_, function);
    detail::AddMember(L_, *cls_, name, detail::Slot::Method);
    detail::RecordMember(L_, cls_, name, detail::MemberKind::Method, false, {});
    return *this;
  }
  Class& RawStaticMethod(std::string_view name, lua_CFunction function) {
    lua_pushcfunction(L_, function);
    detail::AddMember(L_, *cls_, name, detail::Slot::Static);
    detail::RecordMember(L_, cls_, name, detail::MemberKind::StaticMethod, false, {});
    return *this;
  }

  // Engine objects of this class (and of classes derived from it) that a script references are
  // held meanwhile: `hold` when the script first gets one, `release` once it is collected. The
  // asset classes hold their objects in the asset store this way.
  Class& HoldWhileReferenced(void (*hold)(engine::Object*), void (*release)(engine::Object*)) {
    static_assert(std::is_base_of_v<engine::Object, T>, "only engine objects are held");
    cls_->hold = hold;
    cls_->release = release;
    return *this;
  }

  const detail::ClassInfo& info() const { return *cls_; }

 private:
  static detail::ClassTraits Traits() {
    detail::ClassTraits traits;
    traits.type = &typeid(T);
    traits.typeId = detail::TypeId<T>();
    traits.isObject = std::is_base_of_v<engine::Object, T>;
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      traits.isInstance = [](const engine::Object* object) { return dynamic_cast<const T*>(object) != nullptr; };
    } else if constexpr (std::is_destructible_v<T> && !std::is_trivially_destructible_v<T>) {
      traits.destroy = [](void* p) { static_cast<T*>(p)->~T(); };
    }
    return traits;
  }
  template <class B>
  static void* Upcast(void* p) {
    return static_cast<B*>(static_cast<T*>(p));
  }
  static std::string_view OpName(Op op) {
    switch (op) {
      case Op::Add: return "__add";
      case Op::Sub: return "__sub";
      case Op::Mul: return "__mul";
      case Op::Div: return "__div";
      case Op::Mod: return "__mod";
      case Op::Pow: return "__pow";
      case Op::Unm: return "__unm";
      case Op::IDiv: return "__idiv";
      case Op::Eq: return "__eq";
      case Op::Lt: return "__lt";
      case Op::Le: return "__le";
      case Op::Concat: return "__concat";
      case Op::Len: return "__len";
      case Op::ToString: return "__tostring";
      case Op::Call: return "__call";
    }
    return "__unknown";
  }
  template <class D>
  void AddAccessor(std::string_view name, D* data, detail::FormText (*type)()) {
    data->name = detail::Qualify(L_, *cls_, name);
    data->owner = cls_;
    const bool writable = data->set != nullptr;
    if (writable) lua_pushvalue(L_, -1);
    detail::AddMember(L_, *cls_, name, detail::Slot::Getter);
    if (writable) detail::AddMember(L_, *cls_, name, detail::Slot::Setter);
    detail::RecordMember(L_, cls_, name, detail::MemberKind::Property, writable, {type});
  }
  template <class D>
  void AddStaticAccessor(std::string_view name, D* data, detail::FormText (*type)()) {
    data->name = detail::Qualify(L_, *cls_, name);
    data->owner = cls_;
    const bool writable = data->set != nullptr;
    if (writable) lua_pushvalue(L_, -1);
    detail::AddMember(L_, *cls_, name, detail::Slot::StaticGetter);
    if (writable) detail::AddMember(L_, *cls_, name, detail::Slot::StaticSetter);
    detail::RecordMember(L_, cls_, name, detail::MemberKind::StaticProperty, writable, {type});
  }

  lua_State* L_;
  detail::ClassInfo* cls_;
};

// A global table of named integers: `Server.Orvia2 == 7`. Enum values convert to and from
// integers wherever they appear.
template <class E>
void Enum(State& state, std::string_view name, std::initializer_list<std::pair<std::string_view, E>> values) {
  std::vector<std::pair<std::string_view, lua_Integer>> entries;
  entries.reserve(values.size());
  for (const auto& [key, value] : values) entries.emplace_back(key, static_cast<lua_Integer>(value));
  detail::DefineEnum(detail::CheckOpen(state), name, entries);
  detail::RecordEnum(detail::CheckOpen(state), name, detail::TypeId<E>());
}

// A global function (forms as for methods, without self).
template <class... F>
void Function(State& state, std::string_view name, F... forms) {
  lua_State* L = detail::CheckOpen(state);
  detail::PushFunction<1>(L, detail::Intern(L, name), nullptr, &detail::FunctionThunk<1, F...>, std::move(forms)...);
  detail::SetGlobalValue(L, name);
  detail::RecordMember(L, nullptr, name, detail::MemberKind::Function, false, {&detail::FormTextOf<false, F>...});
}

}  // namespace script
