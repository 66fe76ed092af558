#pragma once
// Internals of the binding, shared by script/*.cpp and the templates of script/Convert.h and
// script/Registrar.h. Modules use script/Lua.h, not this header directly.
//
// Error discipline (Lua is a C build here, lua_error longjmps): every bound call body runs inside
// Guarded(), which turns C++ exceptions into a Lua error raised only after the catch block has
// ended, with no C++ object alive on the way out. Conversions therefore report bad arguments by
// throwing (ArgError), never by calling luaL_error or luaL_check*.
#include <cassert>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/object/Object.h"
#include "engine/object/Ref.h"
#include "script/Callback.h"
#include "script/LuaApi.h"
#include "script/State.h"
#include "script/SurfaceRecords.h"

namespace script {
namespace detail {

struct StateData;

// What a State shares with the callbacks made from it. `closed` is the "alive" token: set by
// State::Close, after which no callback enters the runtime. `L` is freed when the outermost call
// into the runtime returns (depth 0).
struct StateCore : std::enable_shared_from_this<StateCore> {
  lua_State* L = nullptr;
  bool closed = false;
  int depth = 0;
  std::unique_ptr<StateData> data;

  ~StateCore();
  // Frees the runtime now (lua_close runs the finalizers, then the binding data goes).
  void Finish() noexcept;
};

// Frees the registry references of Lua functions that C++ has let go of (LuaFunction's
// destructor only queues them, so no destructor ever calls into the runtime). `L` must be the
// thread running now, or the main thread outside any call.
void ReleaseDroppedFunctions(lua_State* L, StateData& data) noexcept;

// Time inside script environments: the outermost calls from C++ into any of them (a call from one
// environment into another counts once). Main thread only, like the States.
struct ScriptClock {
  static inline int depth = 0;
  static inline std::chrono::steady_clock::time_point entered;
  static inline int64_t nanoseconds = 0;
};

// Marks one call from C++ into the runtime; the last one out frees a runtime closed meanwhile.
class EntryScope {
 public:
  explicit EntryScope(StateCore& core) noexcept : core_(core) {
    if (ScriptClock::depth++ == 0) ScriptClock::entered = std::chrono::steady_clock::now();
    if (core_.depth++ == 0 && core_.L != nullptr) ReleaseDroppedFunctions(core_.L, *core_.data);
  }
  ~EntryScope() {
    if (--core_.depth == 0 && core_.closed && core_.L != nullptr) core_.Finish();
    if (--ScriptClock::depth == 0)
      ScriptClock::nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now() - ScriptClock::entered)
                                      .count();
  }
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;

 private:
  StateCore& core_;
};

// ---- Bound classes ----

// One bound class in one State.
struct ClassInfo {
  const char* name = nullptr;
  std::type_index type = typeid(void);
  const ClassInfo* base = nullptr;
  // This class's pointer to the base's pointer (value, shared and borrowed holds).
  void* (*toBase)(void*) = nullptr;
  bool isObject = false;  // an engine::Object type, held by Ref
  bool (*isInstance)(const engine::Object*) = nullptr;
  void (*destroy)(void*) = nullptr;  // destructor of a by-value instance; null when trivial
  // Engine objects a script holds can be held by their owner meanwhile (assets in the asset store):
  // the class's hook, inherited by its derived classes. Null: nothing is held.
  void (*hold)(engine::Object*) = nullptr;
  void (*release)(engine::Object*) = nullptr;
  int depth = 0;                     // number of bound bases
  // Registry references.
  int metatable = LUA_NOREF;
  int classTable = LUA_NOREF;
  int methods = LUA_NOREF;        // name -> function (chained to the base's)
  int getters = LUA_NOREF;        // name -> Member userdata (chained)
  int setters = LUA_NOREF;        // name -> Member userdata (chained)
  int statics = LUA_NOREF;        // static name -> function (chained)
  int staticGetters = LUA_NOREF;  // static name -> Member userdata (chained)
  int staticSetters = LUA_NOREF;  // static name -> Member userdata (chained)
  bool finalizer = false;         // the metatable has __gc
};

inline bool IsA(const ClassInfo* cls, const ClassInfo* target) noexcept {
  for (; cls != nullptr; cls = cls->base)
    if (cls == target) return true;
  return false;
}

// How a userdata holds its C++ value.
// Alias: a record inside an engine object (`ptr` points into it; `owner` tells whether it lives).
enum class Hold : uint8_t { Value, Shared, Borrowed, Object, Alias };

inline constexpr uint32_t kBoxMagic = 0x7a6f4278;

// Lua aligns userdata for its largest scalar (LUAI_MAXALIGN: a pointer, a double, a 64-bit
// integer), which on 32-bit targets is more than a pointer's alignment.
inline constexpr size_t kUserdataAlign = alignof(void*) > alignof(lua_Number)
                                             ? (alignof(void*) > alignof(lua_Integer) ? alignof(void*) : alignof(lua_Integer))
                                             : (alignof(lua_Number) > alignof(lua_Integer) ? alignof(lua_Number) : alignof(lua_Integer));

// The head of every userdata that carries a bound class instance.
struct Box {
  uint32_t magic;
  Hold hold;
  const ClassInfo* cls;  // the most derived bound class
  void* ptr;             // the instance (Value, Shared, Borrowed); unused for Object
};
struct ObjectBox : Box {
  engine::Ref<engine::Object> ref;
  // Set when the class's hold hook held the object: what lets go of it when the box is collected.
  void (*release)(engine::Object*);
};
struct AliasBox : Box {
  engine::Ref<engine::Object> owner;
};
struct SharedBox : Box {
  std::shared_ptr<void> owner;
};
template <class T>
struct ValueBox : Box {
  alignas(T) unsigned char storage[sizeof(T)];
};

inline Box* ToBox(lua_State* L, int index) noexcept {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) < sizeof(Box)) return nullptr;
  Box* box = static_cast<Box*>(lua_touserdata(L, index));
  return box->magic == kBoxMagic ? box : nullptr;
}

// ---- Per-State data ----

// Header of the userdata that hold bound C++ callables and property accessors; `destroy` runs
// from __gc when set.
struct Payload {
  void (*destroy)(Payload*) = nullptr;
};

// A property (or field) of a class: self at stack index 1 for instances, the value to write at 3.
struct Member : Payload {
  const char* name = nullptr;         // "Class.member"
  const ClassInfo* owner = nullptr;   // the class that declared it
  int (*get)(lua_State* L, const Member* member) = nullptr;
  void (*set)(lua_State* L, const Member* member) = nullptr;
};

// A bound function (method, static function, constructor, operator).
struct FunctionHeader : Payload {
  const char* name = nullptr;        // "Class.Method"
  const ClassInfo* self = nullptr;   // the class of self, for methods
};

struct StateData {
  StateCore* core = nullptr;
  std::deque<ClassInfo> classes;
  std::vector<ClassInfo*> byTypeId;  // TypeId<T>() -> class
  std::unordered_map<std::type_index, const ClassInfo*> byDynamicType;
  std::vector<const ClassInfo*> objectClasses;
  std::deque<std::string> names;
  int objects = LUA_NOREF;      // weak table: Ref id -> userdata (identity of engine objects)
  int sharedObjects = LUA_NOREF;  // weak table: pointer -> userdata (identity of shared records)
  int payloadMeta = LUA_NOREF;  // metatable whose __gc destroys a Payload
  std::vector<int> droppedFunctions;  // registry references waiting for ReleaseDroppedFunctions
  SurfaceRecords surface;             // what describes the bound surface to editors

  // A stable C string with the text (names used in messages).
  const char* Intern(std::string_view text);
};

inline StateData& Data(lua_State* L) noexcept { return **static_cast<StateData**>(lua_getextraspace(L)); }

int NextTypeId() noexcept;
template <class T>
int TypeId() noexcept {
  static const int id = NextTypeId();
  return id;
}

template <class T>
const ClassInfo* FindClass(lua_State* L) noexcept {
  const StateData& data = Data(L);
  const size_t id = static_cast<size_t>(TypeId<T>());
  return id < data.byTypeId.size() ? data.byTypeId[id] : nullptr;
}

// The readable name of a C++ type (for messages).
std::string TypeName(const std::type_info& type);

[[noreturn]] void ThrowUnbound(const std::type_info& type);

template <class T>
const ClassInfo& RequireClass(lua_State* L) {
  const ClassInfo* cls = FindClass<T>(L);
  if (cls == nullptr) ThrowUnbound(typeid(T));
  return *cls;
}

// ---- Errors ----

// A script-facing error raised from C++ (becomes a Lua error with this message).
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kDestroyedMessage = "object has been destroyed";

[[noreturn]] void ThrowDestroyed();

// A value at stack index `index` that cannot become the expected type. Thrown by conversions;
// the guard turns it into "bad argument #n to 'name' (expected, got actual)".
struct ArgError {
  int index;
  std::string expected;
  std::string problem = {};  // replaces "expected X, got Y" when set
};

// Where a guarded call is: its name for messages, and how many stack slots precede the script's
// first counted argument (1 for methods, whose self is not counted; 1 for constructors, whose
// class table is not counted).
struct Site {
  const char* name;
  int argShift;
};

// The type of the value at `index` for messages: the bound class name, or the Lua type name.
const char* TypeNameAt(lua_State* L, int index) noexcept;

void StashMessage(const char* text) noexcept;
void StashArgError(lua_State* L, const Site& site, const ArgError& error) noexcept;
// Raises the stashed message as a Lua error, prefixed with the script position.
int RaiseStashed(lua_State* L);

// Runs `body` (returning the number of results it pushed) and turns any C++ exception into a Lua
// error raised after the catch block. Debug builds check that the body pushed exactly its results.
template <class Body>
inline int Guarded(lua_State* L, const Site& site, Body&& body) {
  try {
#ifndef NDEBUG
    const int top = lua_gettop(L);
    const int results = body();
    assert(results >= 0 && lua_gettop(L) == top + results && "bound call left the Lua stack unbalanced");
    return results;
#else
    return body();
#endif
  } catch (const ArgError& error) {
    StashArgError(L, site, error);
  } catch (const std::exception& error) {
    StashMessage(error.what());
  } catch (...) {
    StashMessage("unknown C++ exception");
  }
  return RaiseStashed(L);
}

// ---- Instances ----

// The instance in `box` as a T (the bound class `target`), or null when the box does not hold a
// `target`. Throws for a destroyed engine object.
template <class T>
T* CastBox(const Box* box, const ClassInfo* target) {
  if (box->hold == Hold::Object) {
    if (box->cls != target && !IsA(box->cls->base, target)) return nullptr;
    engine::Object* object = static_cast<const ObjectBox*>(box)->ref.get();
    if (object == nullptr) ThrowDestroyed();
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      return static_cast<T*>(object);
    } else {
      return nullptr;
    }
  }
  if (box->hold == Hold::Alias && static_cast<const AliasBox*>(box)->owner.get() == nullptr) ThrowDestroyed();
  void* p = box->ptr;
  for (const ClassInfo* cls = box->cls; cls != target; cls = cls->base) {
    if (cls->base == nullptr) return nullptr;
    p = cls->toBase(p);
  }
  return static_cast<T*>(p);
}

// Pushes an engine object (identity kept: the same object always gives the same userdata) as its
// most derived bound class; `object` may be null (nil). `staticClass` is the class the C++ side
// knows it as (may be null).
// The object is only touched before the userdata is allocated (a finalizer run by that allocation
// may destroy it).
void PushObject(lua_State* L, engine::Ref<engine::Object> ref, const ClassInfo* staticClass);
inline void PushObject(lua_State* L, engine::Object* object, const ClassInfo* staticClass) {
  PushObject(L, engine::Ref<engine::Object>(object), staticClass);
}
// Pushes a shared record (identity kept per pointer).
void PushShared(lua_State* L, std::shared_ptr<void> owner, void* ptr, const ClassInfo& cls);
// Pushes a borrowed pointer (no ownership; the pointee must outlive the script's use).
void PushBorrowed(lua_State* L, void* ptr, const ClassInfo& cls);
// Pushes the record at `ptr`, a member of the bound instance at stack index `ownerIndex`, as a
// reference into that instance: writes through it change the owner's record. It keeps a Lua-held
// owner alive and reads as destroyed once an engine object owner is gone.
void PushMemberRecord(lua_State* L, int ownerIndex, void* ptr, const ClassInfo& cls);
// Sets the metatable of a new box at the top of the stack.
void AttachMetatable(lua_State* L, const ClassInfo& cls);

}  // namespace detail

// ---- Lua functions held by C++ ----

class LuaFunction {
 public:
  // References the function at `index` of L.
  LuaFunction(lua_State* L, int index);
  ~LuaFunction();
  LuaFunction(const LuaFunction&) = delete;
  LuaFunction& operator=(const LuaFunction&) = delete;

  detail::StateCore& core() const noexcept { return *core_; }
  int ref() const noexcept { return ref_; }
  const void* identity() const noexcept { return identity_; }
  bool alive() const noexcept { return !core_->closed; }

 private:
  std::shared_ptr<detail::StateCore> core_;
  int ref_ = LUA_NOREF;
  const void* identity_ = nullptr;
};

namespace detail {

// Message handler for protected calls: the error text followed by the traceback.
int MessageHandler(lua_State* L);
// Logs the error at the top of the stack (a callback's failure) with engine::Log::Error.
void LogCallbackError(lua_State* L) noexcept;
void LogCallbackError(const char* text) noexcept;

}  // namespace detail
}  // namespace script
