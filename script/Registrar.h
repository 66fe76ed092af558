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
#include "script/State.h"

namespace script {

template <class... T>
struct TypeList {
  static constexpr size_t size = sizeof...(T);
};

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

// ---- Signatures ----

template <class F, class = void>
struct Sig;
template <class R, class... A>
struct Sig<R (*)(A...)> {
  using Ret = R;
  using Args = TypeList<A...>;
};
template <class R, class... A>
struct Sig<R (*)(A...) noexcept> : Sig<R (*)(A...)> {};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...)> {
  using Ret = R;
  using Args = TypeList<C&, A...>;
};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...) noexcept> : Sig<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...) const> {
  using Ret = R;
  using Args = TypeList<const C&, A...>;
};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...) const noexcept> : Sig<R (C::*)(A...) const> {};

template <class M>
struct CallOperator;
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...)> {
  using Ret = R;
  using Args = TypeList<A...>;
};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const> : CallOperator<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) noexcept> : CallOperator<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const noexcept> : CallOperator<R (C::*)(A...)> {};
template <class F>
struct Sig<F, std::void_t<decltype(&F::operator())>> : CallOperator<decltype(&F::operator())> {};

template <class List>
struct Split;
template <class H, class... T>
struct Split<TypeList<H, T...>> {
  using Head = H;
  using Tail = TypeList<T...>;
};

// ---- Calling ----

template <class A>
using Held = decltype(Convert<Bare<A>>::From(std::declval<lua_State*>(), 0));

// Hands a converted argument to a parameter of type A.
template <class A, class H>
decltype(auto) Pass(std::remove_reference_t<H>& held) {
  if constexpr (std::is_reference_v<H>) {
    return static_cast<H>(held);
  } else if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>) {
    return static_cast<H&>(held);
  } else {
    return static_cast<H&&>(held);
  }
}

// An argument in two steps (see "Handles across allocations" in Convert.h): Take converts it,
// Resolve, after every argument is taken, gives the parameter its value. Engine objects are held
// as handles in between.
template <class A, class = void>
struct ArgSlot {
  using Stored = Held<A>;
  static Stored Take(lua_State* L, int index) { return Convert<Bare<A>>::From(L, index); }
  static decltype(auto) Resolve(std::remove_reference_t<Stored>& held) { return Pass<A, Stored>(held); }
};

template <class A>
struct ArgSlot<A, std::enable_if_t<IsObjectPointer<Bare<A>>::value>> {
  using U = std::remove_cv_t<std::remove_pointer_t<Bare<A>>>;
  using Stored = StagedObject<U>;
  static Stored Take(lua_State* L, int index) { return Stored::Of(const_cast<U*>(Convert<Bare<A>>::From(L, index))); }
  static Bare<A> Resolve(const Stored& held) { return held.Resolve(); }
};

template <class A>
struct ArgSlot<A, std::enable_if_t<std::is_base_of_v<engine::Object, Bare<A>>>> {
  static_assert(std::is_reference_v<A>, "engine objects are passed by pointer or reference");
  using U = Bare<A>;
  using Stored = StagedObject<U>;
  static Stored Take(lua_State* L, int index) { return Stored::Of(&Convert<U>::From(L, index)); }
  static A Resolve(const Stored& held) {
    U* object = held.Resolve();
    if (object == nullptr) ThrowDestroyed();
    return static_cast<A>(*object);
  }
};

template <class A>
struct ArgSlot<A, std::enable_if_t<IsObjectList<Bare<A>>::value>> {
  using P = typename Bare<A>::value_type;
  using U = std::remove_cv_t<std::remove_pointer_t<P>>;
  using Stored = std::vector<StagedObject<U>>;
  static Stored Take(lua_State* L, int index) { return Stage(Convert<Bare<A>>::From(L, index)); }
  static Bare<A> Resolve(const Stored& held) {
    Bare<A> objects;
    objects.reserve(held.size());
    for (const StagedObject<U>& staged : held) objects.push_back(staged.Resolve());
    return objects;
  }
};

template <class A>
struct ArgSlot<A, std::enable_if_t<IsOptionalObject<Bare<A>>::value>> {
  using P = typename Bare<A>::value_type;
  using U = std::remove_cv_t<std::remove_pointer_t<P>>;
  using Stored = std::optional<StagedObject<U>>;
  static Stored Take(lua_State* L, int index) { return Stage(Convert<Bare<A>>::From(L, index)); }
  static Bare<A> Resolve(const Stored& held) { return held ? Bare<A>(held->Resolve()) : std::nullopt; }
};

// Whether taking an argument of type A never allocates in the runtime (so never runs a finalizer):
// numbers, flags, enums, engine objects, bound values by reference.
template <class A>
struct TakesArgInPlace
    : std::bool_constant<std::is_arithmetic_v<Bare<A>> || std::is_enum_v<Bare<A>> || IsObjectPointer<Bare<A>>::value ||
                         (std::is_reference_v<A> && std::is_class_v<Bare<A>> &&
                          std::is_same_v<Held<A>, Bare<A>&>)> {};
template <class List>
struct AllTakeInPlace;
template <class... A>
struct AllTakeInPlace<TypeList<A...>> : std::bool_constant<(TakesArgInPlace<A>::value && ...)> {};

// Self as the parameter type S of a method form.
template <class S, class T>
decltype(auto) SelfArg(T* self) {
  if constexpr (std::is_pointer_v<S>) {
    return static_cast<S>(self);
  } else if constexpr (std::is_reference_v<S>) {
    return static_cast<S>(*self);
  } else {
    return S(*self);
  }
}

// Calls f with the converted arguments; `pre` gives what comes before them (self), resolved after
// the last conversion.
template <class R, class F, class... A, size_t... I, class... Pre>
int CallWith([[maybe_unused]] lua_State* L, const F& f, [[maybe_unused]] int first, TypeList<A...>, std::index_sequence<I...>,
             const Pre&... pre) {
  [[maybe_unused]] std::tuple<typename ArgSlot<A>::Stored...> args{ArgSlot<A>::Take(L, first + static_cast<int>(I))...};
  // From here to the call nothing allocates in the runtime, so what is resolved stays alive.
  if constexpr (std::is_void_v<R>) {
    std::invoke(f, pre()..., ArgSlot<A>::Resolve(std::get<I>(args))...);
    return 0;
  } else {
    return PushResult(L, std::invoke(f, pre()..., ArgSlot<A>::Resolve(std::get<I>(args))...));
  }
}

// Lazily chosen, so a form without parameters never asks for the tail of an empty list.
template <bool IsMethod, class All>
struct ParamsOf {
  using type = All;
};
template <class All>
struct ParamsOf<true, All> {
  using type = typename Split<All>::Tail;
};

template <bool IsMethod, class F>
struct FormTraits {
  using S = Sig<F>;
  using Ret = typename S::Ret;
  using All = typename S::Args;
  using Params = typename ParamsOf<IsMethod, All>::type;
};

// `self()` resolves the instance (methods only); it runs after the arguments are converted.
template <bool IsMethod, class F, class SelfFn>
int CallForm(lua_State* L, const F& f, const SelfFn& self, int first) {
  using FT = FormTraits<IsMethod, F>;
  using P = typename FT::Params;
  if constexpr (IsMethod) {
    using Self = typename Split<typename FT::All>::Head;
    using T = std::remove_pointer_t<decltype(self())>;
    static_assert(std::is_base_of_v<std::remove_cv_t<std::remove_pointer_t<Bare<Self>>>, T>,
                  "a method's first parameter must be its class (or a base of it)");
    auto selfArg = [&self]() -> decltype(auto) { return SelfArg<Self>(self()); };
    return CallWith<typename FT::Ret>(L, f, first, P{}, std::make_index_sequence<P::size>{}, selfArg);
  } else {
    return CallWith<typename FT::Ret>(L, f, first, P{}, std::make_index_sequence<P::size>{});
  }
}

inline bool AddLevel(int level, int& score) {
  if (level == kNoMatch) return false;
  score += level;
  return true;
}

// How well the arguments fit a form: -1 when they do not, higher is better.
template <class... A, size_t... I>
int ScoreParams([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, int argc, TypeList<A...>, std::index_sequence<I...>) {
  constexpr int n = static_cast<int>(sizeof...(A));
  if (argc > n) return -1;
  int score = argc == n ? 1000 : 0;
  bool ok = true;
  ((ok = ok && AddLevel(Convert<Bare<A>>::Is(L, first + static_cast<int>(I)), score)), ...);
  return ok ? score : -1;
}

// Whether a method form's arguments all convert without allocating.
template <class F>
struct TakesInPlace : AllTakeInPlace<typename FormTraits<true, F>::Params> {};

template <bool IsMethod, class F>
int ScoreForm(lua_State* L, int first, int argc) {
  using P = typename FormTraits<IsMethod, F>::Params;
  return ScoreParams(L, first, argc, P{}, std::make_index_sequence<P::size>{});
}

[[noreturn]] void ThrowNoOverload(lua_State* L, const char* name, int first);
[[noreturn]] void ThrowBadSelf(lua_State* L, const char* name, const ClassInfo* cls);

template <class... F>
struct FunctionData : FunctionHeader {
  std::tuple<F...> forms;
  explicit FunctionData(F... f) : forms(std::move(f)...) {}
};

// Chooses the form (see the overload rule) and calls it. With `orFalse`, no fitting form gives
// false instead of an error (equality between unrelated types).
template <bool IsMethod, class SelfFn, class... F, size_t... I>
int Dispatch(lua_State* L, const FunctionData<F...>& data, const SelfFn& self, int first, std::index_sequence<I...>,
             bool orFalse = false) {
  if constexpr (sizeof...(F) == 1) {
    if (orFalse && ScoreForm<IsMethod, F...>(L, first, lua_gettop(L) - first + 1) < 0) {
      lua_pushboolean(L, 0);
      return 1;
    }
    return CallForm<IsMethod>(L, std::get<0>(data.forms), self, first);
  } else {
    const int argc = lua_gettop(L) - first + 1;
    int best = -1;
    int bestScore = -1;
    (
        [&] {
          const int score = ScoreForm<IsMethod, F>(L, first, argc);
          if (score > bestScore) {
            best = static_cast<int>(I);
            bestScore = score;
          }
        }(),
        ...);
    if (best < 0) {
      if (orFalse) {
        lua_pushboolean(L, 0);
        return 1;
      }
      // One form takes that many arguments: its conversion names the argument that does not fit.
      int sameCount = 0;
      ((FormTraits<IsMethod, F>::Params::size == static_cast<size_t>(argc) ? (best = static_cast<int>(I), ++sameCount) : 0),
       ...);
      if (sameCount != 1) ThrowNoOverload(L, data.name, first);
    }
    int results = 0;
    ((static_cast<int>(I) == best ? (results = CallForm<IsMethod>(L, std::get<I>(data.forms), self, first), 0) : 0),
     ...);
    return results;
  }
}

template <class T>
T* CheckSelf(lua_State* L, const char* name, const ClassInfo* cls) {
  const Box* box = ToBox(L, 1);
  T* self = box != nullptr ? CastBox<T>(box, cls) : nullptr;
  if (self == nullptr) ThrowBadSelf(L, name, cls);
  return self;
}

template <class D>
const D& UpvalueData(lua_State* L) {
  return *static_cast<const D*>(lua_touserdata(L, lua_upvalueindex(1)));
}

struct NoSelf {
  void* operator()() const { return nullptr; }
};

template <class T, class... F>
int MethodThunk(lua_State* L) {
  const auto& data = UpvalueData<FunctionData<F...>>(L);
  return Guarded(L, Site{data.name, 1}, [&]() -> int {
    T* checked = CheckSelf<T>(L, data.name, data.self);  // a bad or destroyed self fails first
    if constexpr (std::is_base_of_v<engine::Object, T> && !(TakesInPlace<F>::value && ...)) {
      // Resolved again once the arguments are converted: a finalizer run meanwhile may destroy it.
      const auto* box = static_cast<const ObjectBox*>(ToBox(L, 1));
      auto self = [box] {
        engine::Object* object = box->ref.get();
        if (object == nullptr) ThrowDestroyed();
        return static_cast<T*>(object);
      };
      return Dispatch<true>(L, data, self, 2, std::index_sequence_for<F...>{});
    } else {
      // Nothing can have run the collector (or the userdata at index 1 holds self itself, which
      // the collector cannot free during the call).
      auto self = [checked] { return checked; };
      return Dispatch<true>(L, data, self, 2, std::index_sequence_for<F...>{});
    }
  });
}

// A function whose script arguments start at stack index First (2 for constructors, called with
// the class table first).
template <int First, class... F>
int FunctionThunk(lua_State* L) {
  const auto& data = UpvalueData<FunctionData<F...>>(L);
  return Guarded(L, Site{data.name, First - 1}, [&]() -> int {
    return Dispatch<false>(L, data, NoSelf{}, First, std::index_sequence_for<F...>{});
  });
}

template <class... F>
int EqualThunk(lua_State* L) {
  const auto& data = UpvalueData<FunctionData<F...>>(L);
  return Guarded(L, Site{data.name, 0}, [&]() -> int {
    return Dispatch<false>(L, data, NoSelf{}, 1, std::index_sequence_for<F...>{}, true);
  });
}

void SetPayloadMetatable(lua_State* L);

// A new userdata holding a D (a Payload), left on the stack.
template <class D, class... A>
D* NewPayload(lua_State* L, A&&... args) {
  static_assert(alignof(D) <= alignof(void*), "bound callables must not need more than pointer alignment");
  void* memory = lua_newuserdatauv(L, sizeof(D), 0);
  D* data = new (memory) D(std::forward<A>(args)...);
  if constexpr (!std::is_trivially_destructible_v<D>) {
    data->destroy = [](Payload* p) { static_cast<D*>(p)->~D(); };
    SetPayloadMetatable(L);
  }
  return data;
}

template <int First, class... F>
void PushFunction(lua_State* L, const char* name, const ClassInfo* self, lua_CFunction thunk, F... forms) {
  auto* data = NewPayload<FunctionData<F...>>(L, std::move(forms)...);
  data->name = name;
  data->self = self;
  lua_pushcclosure(L, thunk, 1);
}

template <class F>
void PushCallable(lua_State* L, const char* name, F callable) {
  PushFunction<1>(L, name, nullptr, &FunctionThunk<1, F>, std::move(callable));
}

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
    return *this;
  }

  template <class... F>
  Class& Method(std::string_view name, F... forms) {
    static_assert(sizeof...(F) > 0, "a method needs at least one form");
    detail::PushFunction<2>(L_, detail::Qualify(L_, *cls_, name), cls_, &detail::MethodThunk<T, F...>,
                            std::move(forms)...);
    detail::AddMember(L_, *cls_, name, detail::Slot::Method);
    return *this;
  }

  template <class... F>
  Class& StaticMethod(std::string_view name, F... forms) {
    static_assert(sizeof...(F) > 0, "a static method needs at least one form");
    detail::PushFunction<1>(L_, detail::Qualify(L_, *cls_, name), nullptr, &detail::FunctionThunk<1, F...>,
                            std::move(forms)...);
    detail::AddMember(L_, *cls_, name, detail::Slot::Static);
    return *this;
  }

  // A data member, read and write (read-only when const). C may be T or a base of T.
  template <class C, class M>
  Class& Field(std::string_view name, M C::*field) {
    static_assert(std::is_base_of_v<C, T>, "the field must belong to the class or a base");
    auto* data = detail::NewPayload<detail::FieldData<T, C, M>>(L_, field);
    AddAccessor(name, data);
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
    AddAccessor(name, data);
    return *this;
  }
  // A read and write property: `setter` takes self and the value.
  template <class G, class S>
  Class& Property(std::string_view name, G getter, S setter) {
    auto* data = detail::NewPayload<detail::PropertyData<T, G, S>>(L_, std::move(getter), std::move(setter));
    AddAccessor(name, data);
    return *this;
  }

  // A static variable, read and write (read-only when const).
  template <class V>
  Class& StaticField(std::string_view name, V* variable) {
    auto* data = detail::NewPayload<detail::StaticFieldData<V>>(L_, variable);
    AddStaticAccessor(name, data);
    return *this;
  }
  // A static property: `getter` takes nothing; `setter` takes the value.
  template <class G>
  Class& StaticProperty(std::string_view name, G getter) {
    auto* data = detail::NewPayload<detail::StaticPropertyData<G, detail::NoSetter>>(L_, std::move(getter), detail::NoSetter{});
    AddStaticAccessor(name, data);
    return *this;
  }
  template <class G, class S>
  Class& StaticProperty(std::string_view name, G getter, S setter) {
    auto* data = detail::NewPayload<detail::StaticPropertyData<G, S>>(L_, std::move(getter), std::move(setter));
    AddStaticAccessor(name, data);
    return *this;
  }

  // Operator forms: plain callables taking the operands (ToString and Len take the instance).
  template <class... F>
  Class& Operator(Op op, F... forms) {
    const char* name = detail::Qualify(L_, *cls_, OpName(op));
    if (op == Op::Eq) detail::PushFunction<1>(L_, name, nullptr, &detail::EqualThunk<F...>, std::move(forms)...);
    else detail::PushFunction<1>(L_, name, nullptr, &detail::FunctionThunk<1, F...>, std::move(forms)...);
    detail::SetMetamethod(L_, *cls_, op);
    return *this;
  }

  // A hand-written lua_CFunction as a method or static function. It must follow the binding's
  // error rule itself: no Lua error may be raised while a C++ object with a destructor is alive.
  Class& RawMethod(std::string_view name, lua_CFunction function) {
    lua_pushcfunction(L_, function);
    detail::AddMember(L_, *cls_, name, detail::Slot::Method);
    return *this;
  }
  Class& RawStaticMethod(std::string_view name, lua_CFunction function) {
    lua_pushcfunction(L_, function);
    detail::AddMember(L_, *cls_, name, detail::Slot::Static);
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
  void AddAccessor(std::string_view name, D* data) {
    data->name = detail::Qualify(L_, *cls_, name);
    data->owner = cls_;
    const bool writable = data->set != nullptr;
    if (writable) lua_pushvalue(L_, -1);
    detail::AddMember(L_, *cls_, name, detail::Slot::Getter);
    if (writable) detail::AddMember(L_, *cls_, name, detail::Slot::Setter);
  }
  template <class D>
  void AddStaticAccessor(std::string_view name, D* data) {
    data->name = detail::Qualify(L_, *cls_, name);
    data->owner = cls_;
    const bool writable = data->set != nullptr;
    if (writable) lua_pushvalue(L_, -1);
    detail::AddMember(L_, *cls_, name, detail::Slot::StaticGetter);
    if (writable) detail::AddMember(L_, *cls_, name, detail::Slot::StaticSetter);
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
}

// A global function (forms as for methods, without self).
template <class... F>
void Function(State& state, std::string_view name, F... forms) {
  lua_State* L = detail::CheckOpen(state);
  detail::PushFunction<1>(L, detail::Intern(L, name), nullptr, &detail::FunctionThunk<1, F...>, std::move(forms)...);
  detail::SetGlobalValue(L, name);
}

}  // namespace script
