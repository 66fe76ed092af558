#pragma once
// Bound C++ callables as Lua functions: signatures, argument conversion, overload choice and the
// thunks that call them under the binding's error rule (script/Core.h). Shared by the registrar
// (script/Registrar.h), which declares classes with them, and by the conversions
// (script/Convert.h), which push C++ callbacks as Lua functions; each header compiles alone.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/Convert.h"
#include "script/Core.h"

namespace script {

template <class... T>
struct TypeList {
  static constexpr size_t size = sizeof...(T);
};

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
  static_assert(alignof(D) <= kUserdataAlign, "bound callables must not need more than the alignment Lua gives userdata");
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

}  // namespace detail
}  // namespace script
