// The binding core: error raising, boxes of bound instances, identity of engine objects, class
// tables with their member look-up, and Lua functions held by C++.
#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/log/Log.h"
#include "script/Lua.h"

namespace script {
namespace detail {

// ---- Small helpers ----

const char* StateData::Intern(std::string_view text) { return names.emplace_back(text).c_str(); }

// Copies the text into the state's own store and hands back a null-terminated pointer, so a
// string_view into a larger string is fine here. Class, enum and member records keep that pointer
// without copying the characters again.
const char* Intern(lua_State* L, std::string_view text) { return Data(L).Intern(text); }

// Ids count up from 0 for the whole process, whatever the number of states. OpenClass uses them
// directly as indexes into byTypeId, which is why they are dense. The atomic counter keeps ids
// distinct when several threads ask at once.
int NextTypeId() noexcept {
  static std::atomic<int> next{0};
  return next++;
}

std::string TypeName(const std::type_info& type) {
  // __cxa_demangle returns a malloc'ed buffer that the caller must free. If it fails, the raw type
  // name is used instead, and free then receives null, which does nothing.
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
  std::free(demangled);
  return name;
}

void ThrowUnbound(const std::type_info& type) {
  throw Error("type '" + TypeName(type) + "' is not bound to scripts");
}

void ThrowDestroyed() { throw Error(kDestroyedMessage); }

lua_State* CheckOpen(const State& state) {
  lua_State* L = state.L();
  if (L == nullptr) throw ScriptError("the script state is closed");
  return L;
}

// Bound values are reported by their class name instead of the plain "userdata" that luaL_typename
// would give. An index past the arguments is tested first so it reads as "no value".
const char* TypeNameAt(lua_State* L, int index) noexcept {
  if (lua_type(L, index) == LUA_TNONE) return "no value";
  if (const Box* box = ToBox(L, index)) return box->cls->name;
  return luaL_typename(L, index);
}

// ---- Raising errors after the catch scope ----

namespace {
// The message of the exception being turned into a Lua error. Thread-local and reused, so
// nothing needs freeing when lua_error longjmps away.
std::string& Stash() {
  thread_local std::string stash;
  return stash;
}

std::string KeyText(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING) return lua_tostring(L, index);
  if (lua_type(L, index) == LUA_TNUMBER) {
    // lua_tostring turns a number into a string inside its stack slot. Working on a copy leaves
    // the caller's key a number.
    lua_pushvalue(L, index);
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }
  return std::string("<") + luaL_typename(L, index) + ">";
}
}  // namespace

// Copying the text may itself run out of memory. The stash is then emptied, so an older message is
// never raised in place of the new one.
void StashMessage(const char* text) noexcept {
  try {
    Stash().assign(text != nullptr ? text : "");
  } catch (...) {
    Stash().clear();
  }
}

// Builds the message while the arguments are still on the stack, since the actual type is read
// from there. A ready-made problem text wins over the "expected, got" form.
void StashArgError(lua_State* L, const Site& site, const ArgError& error) noexcept {
  try {
    std::string detail = !error.problem.empty() ? error.problem
                                                : error.expected + " expected, got " + TypeNameAt(L, error.index);
    const char* name = site.name != nullptr ? site.name : "?";
    // A negative shift marks a property assignment, where an argument number would mean nothing to
    // the script; InstanceNewIndex passes -1 for this.
    if (site.argShift < 0) {
      Stash() = std::string("bad value for '") + name + "' (" + detail + ")";
    } else {
      // The shift takes off the stack slots a script does not count as arguments. With argShift 1,
      // a bad value in slot 3 is reported as argument #2; with argShift 0 it would be #3.
      const int position = lua_absindex(L, error.index) - site.argShift;
      Stash() = "bad argument #" + std::to_string(position) + " to '" + name + "' (" + detail + ")";
    }
  } catch (...) {
    Stash().clear();
  }
}

// Must be called once the catch scope has been left. lua_error does not return and may jump over
// destructors, so this function keeps only a reference to the thread-local text and owns no C++
// object. luaL_where adds the script position in front, or an empty string when there is none.
int RaiseStashed(lua_State* L) {
  luaL_where(L, 1);
  const std::string& message = Stash();
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);
  return lua_error(L);
}

void ThrowNoOverload(lua_State* L, const char* name, int first) {
  std::string types;
  // Lists the types from slot first to the stack top, so a method can leave out its self by
  // passing 2. A number and a string give "(number, string)"; no arguments give "()".
  for (int i = first; i <= lua_gettop(L); ++i) {
    if (!types.empty()) types += ", ";
    types += TypeNameAt(L, i);
  }
  throw Error(std::string("no form of '") + name + "' takes (" + types + ")");
}

// Expects the supposed self in slot 1. A null cls falls back to the word "object".
void ThrowBadSelf(lua_State* L, const char* name, const ClassInfo* cls) {
  throw Error(std::string(name) + ": bad self (" + (cls != nullptr ? cls->name : "object") + " expected, got " +
              TypeNameAt(L, 1) + ")");
}

// ---- Protected calls ----

int MessageHandler(lua_State* L) {
  // Runs at the point of the error, before the stack unwinds, which is what makes the traceback
  // possible. Strings and numbers are used directly; other error values are tried through
  // __tostring, and if that gives no string the message only names their type.
  const char* message = lua_tostring(L, 1);
  if (message == nullptr) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
      message = lua_tostring(L, -1);
    else
      message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  // Level 1 leaves this handler itself out of the traceback.
  luaL_traceback(L, L, message, 1);
  return 1;
}

void LogCallbackError(const char* text) noexcept {
  try {
    engine::Log::Error(text != nullptr ? text : "script error");
  } catch (...) {
  }
}

// Reads the error value at the stack top and leaves it there, so popping it is up to the caller.
// Exceptions from the logger are swallowed because this function is noexcept.
void LogCallbackError(lua_State* L) noexcept {
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  try {
    engine::Log::Error(text != nullptr ? std::string_view(text, size) : std::string_view("script error"));
  } catch (...) {
  }
}

std::string DisplayText(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNONE) return "nil";
  // The index is made absolute before anything is pushed, since a relative one would then point at
  // a different slot.
  index = lua_absindex(L, index);
  // luaL_tolstring may run a script's __tostring, which can raise. Doing it under lua_pcall turns
  // that into a status, so no Lua error jumps across the C++ strings in this function.
  lua_pushcfunction(L, [](lua_State* S) -> int {
    luaL_tolstring(S, 1, nullptr);
    return 1;
  });
  lua_pushvalue(L, index);
  const bool ok = lua_pcall(L, 1, 1, 0) == LUA_OK;
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  // The text belongs to Lua and may be collected once popped, so it is copied first. On failure
  // the same slot holds the error value, and its text goes into the exception.
  std::string out = text != nullptr ? std::string(text, size) : std::string();
  lua_pop(L, 1);
  if (!ok) throw Error("tostring failed: " + out);
  return out;
}

// ---- Boxes ----

namespace {

// Finalizer shared by all box kinds; hold decides what to give up. A Value box destroys its
// instance, a Shared box drops its share of ownership, and an Object box undoes the hold taken in
// PushObject. Borrowed and Alias boxes own no instance, so nothing is released for them.
int BoxGc(lua_State* L) {
  Box* box = ToBox(L, 1);
  if (box == nullptr) return 0;
  if (box->hold == Hold::Value) {
    if (box->cls->destroy != nullptr) box->cls->destroy(box->ptr);
  } else if (box->hold == Hold::Shared) {
    static_cast<SharedBox*>(box)->owner.~shared_ptr();
  } else if (box->hold == Hold::Object) {
    auto* objectBox = static_cast<ObjectBox*>(box);
    // The callback is taken out of the box before it is called, so it cannot run twice for one
    // box. It gets whatever the reference resolves to now, which is null if the engine object has
    // been destroyed.
    if (auto release = std::exchange(objectBox->release, nullptr)) release(objectBox->ref.get());
  }
  box->magic = 0;
  return 0;
}

int PayloadGc(lua_State* L) {
  auto* payload = static_cast<Payload*>(lua_touserdata(L, 1));
  if (payload != nullptr && payload->destroy != nullptr) {
    // destroy is cleared before the call, so a repeated finalizer call finds nothing left to do.
    auto destroy = payload->destroy;
    payload->destroy = nullptr;
    destroy(payload);
  }
  return 0;
}

// Lua registers a userdata for finalization only if __gc is already in the metatable when that
// metatable is set. This must therefore run before AttachMetatable; a box attached earlier would
// never be finalized. The flag limits the work to once per class.
void EnsureFinalizer(lua_State* L, const ClassInfo& cls) {
  if (cls.finalizer) return;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatable);
  lua_pushcfunction(L, &BoxGc);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);
  const_cast<ClassInfo&>(cls).finalizer = true;
}

// Picks the bound class for an object's real C++ type: the deepest class whose isInstance accepts
// it. If classes at depths 0, 1 and 2 all match, the one at depth 2 wins; at equal depth the one
// registered first stays. Without a match the static class is used, and without that it throws.
const ClassInfo* ResolveObjectClass(StateData& data, engine::Object* object, const ClassInfo* staticClass) {
  const std::type_index type(typeid(*object));
  if (auto it = data.byDynamicType.find(type); it != data.byDynamicType.end()) return it->second;
  const ClassInfo* best = nullptr;
  for (const ClassInfo* cls : data.objectClasses) {
    if ((best == nullptr || cls->depth > best->depth) && cls->isInstance(object)) best = cls;
  }
  if (best == nullptr) best = staticClass;
  if (best == nullptr) ThrowUnbound(typeid(*object));
  // The scan happens once per dynamic type. OpenClass and SetBase clear this cache, because a new
  // object class or a changed depth can alter the answer.
  data.byDynamicType.emplace(type, best);
  return best;
}

}  // namespace

// Expects the userdata at the stack top and leaves it there.
void AttachMetatable(lua_State* L, const ClassInfo& cls) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatable);
  lua_setmetatable(L, -2);
}

void SetPayloadMetatable(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, Data(L).payloadMeta);
  lua_setmetatable(L, -2);
}

// Pushes one value: nil for a null reference, otherwise the box for that object. As long as a box
// is alive the same userdata is pushed again, so scripts can compare objects with == and use them
// as table keys.
void PushObject(lua_State* L, engine::Ref<engine::Object> ref, const ClassInfo* staticClass) {
  engine::Object* object = ref.get();
  if (object == nullptr) {  // null, or not (or no longer) a registered object
    lua_pushnil(L);
    return;
  }
  StateData& data = Data(L);
  // Boxes are cached by object id rather than address, so a new object allocated where an old one
  // lived does not pick up the old box.
  const auto key = static_cast<lua_Integer>(ref.id());
  lua_rawgeti(L, LUA_REGISTRYINDEX, data.objects);
  if (lua_rawgeti(L, -1, key) == LUA_TUSERDATA) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  const ClassInfo* cls = ResolveObjectClass(data, object, staticClass);
  // The hold and release callbacks come from the nearest class up the base chain that defines
  // hold. With none, the box merely refers to the object and needs no finalizer.
  const ClassInfo* policy = cls;
  while (policy != nullptr && policy->hold == nullptr) policy = policy->base;
  // The finalizer goes on cls, not on policy, because cls supplies the metatable of the box.
  if (policy != nullptr) EnsureFinalizer(L, *cls);
  object = nullptr;  // the allocation below may run a finalizer that destroys it
  auto* box = static_cast<ObjectBox*>(lua_newuserdatauv(L, sizeof(ObjectBox), 0));
  box->magic = kBoxMagic;
  box->hold = Hold::Object;
  box->cls = cls;
  box->ptr = nullptr;
  // Lua hands out raw memory, so the reference must be constructed in place rather than assigned.
  new (&box->ref) engine::Ref<engine::Object>(ref);
  // A box of an object destroyed meanwhile reads as destroyed, and holds nothing.
  box->release = nullptr;
  // The object is looked up again after the allocation, and hold is called only if it still
  // exists. release is set together with hold, so BoxGc never releases something that was not
  // held.
  if (engine::Object* alive = ref.get(); alive != nullptr && policy != nullptr) {
    policy->hold(alive);
    box->release = policy->release;
  }
  AttachMetatable(L, *cls);
  // The cache table has weak values (see InitBinding), so this entry does not keep the box alive.
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, key);
  lua_remove(L, -2);
}

// Keeps one box per address while that box lives. The box owns a share, so the address cannot be
// reused under a live entry, and Lua removes a weak value before running its finalizer, so a dying
// box is not found here.
void PushShared(lua_State* L, std::shared_ptr<void> owner, void* ptr, const ClassInfo& cls) {
  StateData& data = Data(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, data.sharedObjects);
  if (lua_rawgetp(L, -1, ptr) == LUA_TUSERDATA) {
    const Box* existing = ToBox(L, -1);
    // The class is compared too, because a record and its first field can share an address. A box
    // of the other class is then not reused, and the new box takes over the cache entry.
    if (existing != nullptr && existing->hold == Hold::Shared && existing->cls == &cls) {
      lua_remove(L, -2);
      return;
    }
  }
  lua_pop(L, 1);
  EnsureFinalizer(L, cls);
  auto* box = static_cast<SharedBox*>(lua_newuserdatauv(L, sizeof(SharedBox), 0));
  // The box is not marked valid until its owner has been constructed and its fields are filled in.
  box->magic = 0;
  new (&box->owner) std::shared_ptr<void>(std::move(owner));
  box->hold = Hold::Shared;
  box->cls = &cls;
  box->ptr = ptr;
  box->magic = kBoxMagic;
  AttachMetatable(L, cls);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, ptr);
  lua_remove(L, -2);
}

// Creates a new userdata on each call, without caching or ownership, so two boxes of the same
// pointer are different values to Lua. The caller must make sure the pointee outlives the box.
void PushBorrowed(lua_State* L, void* ptr, const ClassInfo& cls) {
  auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box), 0));
  box->magic = kBoxMagic;
  box->hold = Hold::Borrowed;
  box->cls = &cls;
  box->ptr = ptr;
  AttachMetatable(L, cls);
}

// Pushes a box for a record stored inside another bound value, at ptr. How the owner is held
// decides how the record's memory is kept valid or checked.
void PushMemberRecord(lua_State* L, int ownerIndex, void* ptr, const ClassInfo& cls) {
  ownerIndex = lua_absindex(L, ownerIndex);
  const Box* owner = ToBox(L, ownerIndex);
  if (owner == nullptr) throw Error(std::string("no owner for a ") + cls.name + " record");
  switch (owner->hold) {
    case Hold::Shared:
      // The aliasing constructor shares the owner's reference count but points at the record, so
      // the record's box keeps the whole owner alive. No link to the owner's userdata is needed on
      // this path.
      PushShared(L, std::shared_ptr<void>(static_cast<const SharedBox*>(owner)->owner, ptr), ptr, cls);
      return;
    case Hold::Object:
    case Hold::Alias: {
      // A record inside a record takes over the engine reference of the outer one, so at any
      // nesting depth the box still refers to the engine object that holds the memory.
      engine::Ref<engine::Object> ref = owner->hold == Hold::Object ? static_cast<const ObjectBox*>(owner)->ref
                                                                    : static_cast<const AliasBox*>(owner)->owner;
      auto* box = static_cast<AliasBox*>(lua_newuserdatauv(L, sizeof(AliasBox), 1));
      box->magic = kBoxMagic;
      box->hold = Hold::Alias;
      box->cls = &cls;
      box->ptr = ptr;
      new (&box->owner) engine::Ref<engine::Object>(ref);
      break;
    }
    case Hold::Value:
    case Hold::Borrowed: {
      // The record is Borrowed even when its owner is a Value, so BoxGc never destroys a part of
      // the owner's instance. The user value slot is what ties their lifetimes together.
      auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box), 1));
      box->magic = kBoxMagic;
      box->hold = Hold::Borrowed;
      box->cls = &cls;
      box->ptr = ptr;
      break;
    }
  }
  // The owner's userdata lives as long as the alias (a by-value owner holds the record itself).
  lua_pushvalue(L, ownerIndex);
  lua_setiuservalue(L, -2, 1);
  AttachMetatable(L, cls);
}

// ---- Class tables ----

namespace {

[[noreturn]] void ThrowNoMember(lua_State* L, const ClassInfo& cls, int key) {
  throw Error(std::string(cls.name) + " has no member '" + KeyText(L, key) + "'");
}

[[noreturn]] void ThrowReadOnly(lua_State* L, const ClassInfo& cls, int key) {
  throw Error(std::string(cls.name) + "." + KeyText(L, key) + " is read-only");
}

// PushClosure adds the class after the tables, so its upvalue number is the table count plus one:
// 3 for InstanceIndex, 4 for InstanceNewIndex.
const ClassInfo& UpvalueClass(lua_State* L, int upvalue) {
  return *static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(upvalue)));
}

// Looks `key` up in the (chained) member table at upvalue `upvalue`; leaves the value on the stack.
int LookUp(lua_State* L, int upvalue, int key) {
  // lua_gettable is used rather than a raw read because inherited members are reached through the
  // __index links made by SetBase.
  lua_pushvalue(L, key);
  return lua_gettable(L, lua_upvalueindex(upvalue));
}

// Looks up a Member (accessor) and pops it; null when absent.
const Member* LookUpMember(lua_State* L, int upvalue, int key) {
  LookUp(L, upvalue, key);
  // Gives null for the nil of an absent key. The pointer stays usable after the pop because the
  // member table still refers to the value.
  const auto* member = static_cast<const Member*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return member;
}

// obj.key: upvalues methods, getters, class.
int InstanceIndex(lua_State* L) {
  // Methods are tried before getters, so a method call costs one look-up. Slot 2 is the key; slot
  // 1 stays the object, where the getter finds it.
  if (LookUp(L, 1, 2) != LUA_TNIL) return 1;
  lua_pop(L, 1);
  if (const Member* member = LookUpMember(L, 2, 2))
    return Guarded(L, Site{member->name, 0}, [&] { return member->get(L, member); });
  const ClassInfo& cls = UpvalueClass(L, 3);
  return Guarded(L, Site{cls.name, 0}, [&]() -> int { ThrowNoMember(L, cls, 2); });
}

// obj.key = value: upvalues setters, getters, methods, class.
int InstanceNewIndex(lua_State* L) {
  if (const Member* member = LookUpMember(L, 1, 2)) {
    return Guarded(L, Site{member->name, -1}, [&] {
      member->set(L, member);
      return 0;
    });
  }
  const ClassInfo& cls = UpvalueClass(L, 4);
  // There is no setter, so this decides between two messages. A key with a getter or a method
  // exists and is reported as read-only; any other key is reported as not a member.
  bool declared = LookUpMember(L, 2, 2) != nullptr;
  if (!declared) {
    declared = LookUp(L, 3, 2) != LUA_TNIL;
    lua_pop(L, 1);
  }
  return Guarded(L, Site{cls.name, 0}, [&]() -> int {
    if (declared) ThrowReadOnly(L, cls, 2);
    ThrowNoMember(L, cls, 2);
  });
}

// Class.key: upvalues statics, static getters, methods, class. Instance methods are reachable
// from the class table too (`GameObject.SetActive(go, true)`), so a call with a wrong self names
// the method instead of claiming the member does not exist.
int StaticIndex(lua_State* L) {
  if (LookUp(L, 1, 2) != LUA_TNIL) return 1;
  lua_pop(L, 1);
  if (const Member* member = LookUpMember(L, 2, 2))
    return Guarded(L, Site{member->name, 0}, [&] { return member->get(L, member); });
  // Only functions are accepted from the instance methods; any other value counts as absent.
  if (LookUp(L, 3, 2) == LUA_TFUNCTION) return 1;
  lua_pop(L, 1);
  const ClassInfo& cls = UpvalueClass(L, 4);
  return Guarded(L, Site{cls.name, 0}, [&]() -> int { ThrowNoMember(L, cls, 2); });
}
// Class.key = value works as its instance form, over the upvalues static setters, static getters,
// statics, class.
constexpr lua_CFunction StaticNewIndex = &InstanceNewIndex;

// Installed as __call for each new class, so calling the class gives a clear error until
// SetConstructor replaces it.
int NoConstructor(lua_State* L) {
  const ClassInfo& cls = UpvalueClass(L, 1);
  return Guarded(L, Site{cls.name, 0}, [&]() -> int {
    throw Error(std::string(cls.name) + " cannot be constructed from scripts");
  });
}

int ClassToString(lua_State* L) {
  lua_pushstring(L, UpvalueClass(L, 1).name);
  return 1;
}

// "name (Class)" for live engine objects, "null" for destroyed ones, "Class: 0x..." otherwise.
int InstanceToString(lua_State* L) {
  const Box* box = ToBox(L, 1);
  if (box == nullptr) {
    lua_pushstring(L, "?");
    return 1;
  }
  if (box->hold == Hold::Object) {
    engine::Object* object = static_cast<const ObjectBox*>(box)->ref.get();
    if (object == nullptr) {
      lua_pushliteral(L, "null");
      return 1;
    }
    const std::string& name = object->name();
    lua_pushlstring(L, name.data(), name.size());
    lua_pushfstring(L, " (%s)", box->cls->name);
    lua_concat(L, 2);
    return 1;
  }
  lua_pushfstring(L, "%s: %p", box->cls->name, box->ptr);
  return 1;
}

// a .. b for any bound value: both sides as tostring() gives them.
int InstanceConcat(lua_State* L) {
  // Lua calls __concat when either operand is bound, so "hp: " .. obj arrives here with a plain
  // string in slot 1. Slots 1 and 2 are absolute and are not shifted by the pushes.
  luaL_tolstring(L, 1, nullptr);
  luaL_tolstring(L, 2, nullptr);
  lua_concat(L, 2);
  return 1;
}

int NewRefTable(lua_State* L) {
  lua_newtable(L);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Tables become upvalues 1, 2 and so on in the order given, and the class comes last. The index
// functions read them by number, so the order in OpenClass must match theirs.
void PushClosure(lua_State* L, lua_CFunction function, std::initializer_list<int> tableRefs, const ClassInfo& cls) {
  for (int ref : tableRefs) lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
  lua_pushcclosure(L, function, static_cast<int>(tableRefs.size()) + 1);
}

// Reads raw, so a metatable on the globals table cannot answer for the name or raise an error.
bool GlobalTaken(lua_State* L, std::string_view name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushlstring(L, name.data(), name.size());
  const bool taken = lua_rawget(L, -2) != LUA_TNIL;
  lua_pop(L, 2);
  return taken;
}

}  // namespace

// Takes the value at the stack top and removes it. The write is raw and bypasses any __newindex on
// the globals table.
void SetGlobalValue(lua_State* L, std::string_view name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushlstring(L, name.data(), name.size());
  lua_rotate(L, -3, -1);  // globals, name, value
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Opening a type again under the same name returns the existing entry, so a class can be bound in
// several steps. Another name for the same type, a taken global or an unbound outer class throws
// before anything is created.
ClassInfo& OpenClass(lua_State* L, std::string_view name, const ClassTraits& traits) {
  StateData& data = Data(L);
  const auto id = static_cast<size_t>(traits.typeId);
  if (id < data.byTypeId.size() && data.byTypeId[id] != nullptr) {
    ClassInfo& existing = *data.byTypeId[id];
    if (name != existing.name)
      throw std::logic_error("class " + TypeName(*traits.type) + " is already bound as '" + existing.name + "'");
    return existing;
  }
  // "Outer.Inner" names a class nested in the bound class Outer: reached as Outer.Inner, no global.
  const size_t dot = name.rfind('.');
  const ClassInfo* outer = nullptr;
  if (dot != std::string_view::npos) {
    for (const ClassInfo& candidate : data.classes)
      if (name.substr(0, dot) == candidate.name) outer = &candidate;
    if (outer == nullptr)
      throw std::logic_error("class '" + std::string(name) + "': bind '" + std::string(name.substr(0, dot)) + "' first");
  } else if (GlobalTaken(L, name)) {
    throw std::logic_error("global '" + std::string(name) + "' is already defined");
  }

  // The address of this entry goes into closures, boxes and look-up tables, so entries must not
  // move while the state is open.
  ClassInfo& cls = data.classes.emplace_back();
  cls.name = data.Intern(name);
  cls.type = *traits.type;
  cls.isObject = traits.isObject;
  cls.isInstance = traits.isInstance;
  cls.destroy = traits.destroy;
  cls.methods = NewRefTable(L);
  cls.getters = NewRefTable(L);
  cls.setters = NewRefTable(L);
  cls.statics = NewRefTable(L);
  cls.staticGetters = NewRefTable(L);
  cls.staticSetters = NewRefTable(L);

  // The instances' metatable.
  lua_createtable(L, 0, 8);
  lua_pushstring(L, cls.name);
  lua_setfield(L, -2, "__name");
  PushClosure(L, &InstanceIndex, {cls.methods, cls.getters}, cls);
  lua_setfield(L, -2, "__index");
  PushClosure(L, &InstanceNewIndex, {cls.setters, cls.getters, cls.methods}, cls);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, &InstanceToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, &InstanceConcat);
  lua_setfield(L, -2, "__concat");
  // By-value classes always need a finalizer, so it is set up front. Other classes get theirs from
  // EnsureFinalizer when a box first needs it.
  if (cls.destroy != nullptr) {
    lua_pushcfunction(L, &BoxGc);
    lua_setfield(L, -2, "__gc");
    cls.finalizer = true;
  }
  // With __metatable set, getmetatable in a script returns false and setmetatable raises an error,
  // so scripts cannot get at these metamethods that way.
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  cls.metatable = luaL_ref(L, LUA_REGISTRYINDEX);

  // The class table (statics, constructor) and its global.
  lua_newtable(L);
  lua_createtable(L, 0, 8);
  lua_pushstring(L, cls.name);
  lua_setfield(L, -2, "__name");
  PushClosure(L, StaticIndex, {cls.statics, cls.staticGetters, cls.methods}, cls);
  lua_setfield(L, -2, "__index");
  PushClosure(L, StaticNewIndex, {cls.staticSetters, cls.staticGetters, cls.statics}, cls);
  lua_setfield(L, -2, "__newindex");
  PushClosure(L, &NoConstructor, {}, cls);
  lua_setfield(L, -2, "__call");
  PushClosure(L, &ClassToString, {}, cls);
  lua_setfield(L, -2, "__tostring");
  lua_pushlightuserdata(L, &cls);
  lua_setfield(L, -2, "__class");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  // luaL_ref consumes one copy of the class table; the other is consumed by AddMember or
  // SetGlobalValue below.
  lua_pushvalue(L, -1);
  cls.classTable = luaL_ref(L, LUA_REGISTRYINDEX);
  if (outer != nullptr) AddMember(L, *const_cast<ClassInfo*>(outer), name.substr(dot + 1), Slot::Static);
  else SetGlobalValue(L, name);

  // Ids are shared by all states, so this one may lie well past the end. Registering id 7 in a
  // table of 3 grows it to 8, with null in the gap.
  if (data.byTypeId.size() <= id) data.byTypeId.resize(id + 1, nullptr);
  data.byTypeId[id] = &cls;
  data.surface.classModules.emplace_back(&cls, data.surface.module);
  if (cls.isObject) {
    data.objectClasses.push_back(&cls);
    data.byDynamicType.clear();
  }
  return cls;
}

// Repeating the same base does nothing; a second, different base throws. Only the six member
// tables are chained, so metamethods such as __add are not inherited.
void SetBase(lua_State* L, ClassInfo& cls, const ClassInfo& base, void* (*toBase)(void*)) {
  if (cls.base == &base) return;
  if (cls.base != nullptr) throw std::logic_error(std::string(cls.name) + " already has a base class");
  if (cls.isObject != base.isObject)
    throw std::logic_error(std::string(cls.name) + " and its base " + base.name + " are held differently");
  cls.base = &base;
  cls.toBase = toBase;
  // The depth is read once, so a base must have its own base set before classes are derived from
  // it. Otherwise ResolveObjectClass compares outdated depths.
  cls.depth = base.depth + 1;
  const std::pair<int, int> chains[] = {{cls.methods, base.methods},           {cls.getters, base.getters},
                                        {cls.setters, base.setters},           {cls.statics, base.statics},
                                        {cls.staticGetters, base.staticGetters}, {cls.staticSetters, base.staticSetters}};
  // Each own table falls back to the matching base table. Own entries are found first and hide
  // inherited ones, and members added to the base later are visible too.
  for (const auto& [own, inherited] : chains) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, own);
    lua_createtable(L, 0, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, inherited);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
  }
  Data(L).byDynamicType.clear();
}

// Joins class and member as in "Vec.Dot" and interns the result, so the pointer outlives the local
// string.
const char* Qualify(lua_State* L, const ClassInfo& cls, std::string_view member) {
  std::string name(cls.name);
  name += '.';
  name += member;
  return Intern(L, name);
}

// Takes the value at the stack top and removes it in every case, including before a throw, so the
// stack stays balanced for a caller that catches.
void AddMember(lua_State* L, ClassInfo& cls, std::string_view name, Slot slot) {
  // Checks raw, so only the class's own members count. A name that exists just in the base can be
  // declared again and then hides the inherited one.
  auto rawHas = [&](int table) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, table);
    lua_pushlstring(L, name.data(), name.size());
    const bool has = lua_rawget(L, -2) != LUA_TNIL;
    lua_pop(L, 2);
    return has;
  };
  int table = LUA_NOREF;
  switch (slot) {
    case Slot::Method:
    case Slot::Getter:
      // A method and a getter may not share a name, since InstanceIndex would always find the
      // method and never reach the getter. Setters are not checked, as they normally pair with a
      // getter of the same name.
      if (rawHas(cls.methods) || rawHas(cls.getters)) {
        lua_pop(L, 1);
        throw std::logic_error(std::string(cls.name) + "." + std::string(name) + " is declared twice");
      }
      table = slot == Slot::Method ? cls.methods : cls.getters;
      break;
    case Slot::Setter:
      table = cls.setters;
      break;
    case Slot::Static:
    case Slot::StaticGetter:
      if (rawHas(cls.statics) || rawHas(cls.staticGetters)) {
        lua_pop(L, 1);
        throw std::logic_error(std::string(cls.name) + "." + std::string(name) + " is declared twice");
      }
      table = slot == Slot::Static ? cls.statics : cls.staticGetters;
      break;
    case Slot::StaticSetter:
      table = cls.staticSetters;
      break;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, table);
  lua_pushlstring(L, name.data(), name.size());
  lua_rotate(L, -3, -1);  // table, name, value
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void SetConstructor(lua_State* L, ClassInfo& cls) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.classTable);
  // The C function ignores the __metatable field, so it returns the real metatable that scripts
  // cannot see.
  lua_getmetatable(L, -1);
  lua_rotate(L, -3, -1);  // class table, metatable, function
  lua_setfield(L, -2, "__call");
  lua_pop(L, 2);
}

void SetMetamethod(lua_State* L, ClassInfo& cls, Op op) {
  // Indexed by the numeric value of Op, so the names must stay in the order of its enumerators.
  static const char* const kNames[] = {"__add", "__sub", "__mul", "__div", "__mod",    "__pow",  "__unm",
                                       "__idiv", "__eq", "__lt",  "__le",  "__concat", "__len", "__tostring",
                                       "__call"};
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatable);
  lua_rotate(L, -2, 1);  // metatable, function
  // Overwrites an earlier entry, which is how a class replaces the default __tostring or __concat
  // from OpenClass.
  lua_setfield(L, -2, kNames[static_cast<int>(op)]);
  lua_pop(L, 1);
}

namespace {

// Enum tables: a read-only proxy over the table of values.
int EnumMissing(lua_State* L) {  // (values, key), upvalue: enum name
  const char* name = lua_tostring(L, lua_upvalueindex(1));
  return Guarded(L, Site{name, 0}, [&]() -> int {
    throw Error(std::string(name) + " has no member '" + KeyText(L, 2) + "'");
  });
}

// The proxy itself holds no keys, so Lua sends each ordinary assignment here, including one to an
// existing enum value.
int EnumWrite(lua_State* L) {  // (proxy, key, value)
  const char* name = lua_tostring(L, lua_upvalueindex(1));
  return Guarded(L, Site{name, 0}, [&]() -> int {
    throw Error(std::string(name) + "." + KeyText(L, 2) + " is read-only");
  });
}

// Iterating the proxy would find nothing, so the loop gets the values table behind it. The order
// is that of next, not the order of declaration.
int EnumPairs(lua_State* L) {  // (proxy) -> next, values, nil
  lua_getglobal(L, "next");
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushnil(L);
  return 3;
}

}  // namespace

void DefineEnum(lua_State* L, std::string_view name, const std::vector<std::pair<std::string_view, lua_Integer>>& values) {
  if (GlobalTaken(L, name)) throw std::logic_error("global '" + std::string(name) + "' is already defined");
  const char* interned = Intern(L, name);
  lua_createtable(L, 0, static_cast<int>(values.size()));  // values
  for (const auto& [key, value] : values) {
    lua_pushlstring(L, key.data(), key.size());
    lua_pushinteger(L, value);
    lua_rawset(L, -3);
  }
  lua_createtable(L, 0, 1);
  lua_pushstring(L, interned);
  lua_pushcclosure(L, &EnumMissing, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);

  lua_newtable(L);  // proxy
  lua_createtable(L, 0, 4);
  // Here the stack is values, proxy, metatable, so -3 is the values table; the same holds at the
  // pushvalue for __pairs.
  lua_pushvalue(L, -3);
  lua_setfield(L, -2, "__index");
  lua_pushstring(L, interned);
  lua_pushcclosure(L, &EnumWrite, 1);
  lua_setfield(L, -2, "__newindex");
  lua_pushvalue(L, -3);
  lua_pushcclosure(L, &EnumPairs, 1);
  lua_setfield(L, -2, "__pairs");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  // Removes the values table from under the proxy. It stays alive through the proxy's __index and
  // the __pairs closure.
  lua_remove(L, -2);
  SetGlobalValue(L, name);
  EnumRecord& record = Data(L).surface.enums.emplace_back();
  record.name = interned;
  record.module = Data(L).surface.module;
  // Keys are copied into strings, since the views need not outlive this call.
  for (const auto& [key, value] : values) record.values.emplace_back(std::string(key), static_cast<int64_t>(value));
}

// Adds the type id to records already made by DefineEnum. A name without a record is ignored.
void RecordEnum(lua_State* L, std::string_view name, int typeId) {
  for (EnumRecord& record : Data(L).surface.enums)
    if (name == record.name) record.typeId = typeId;
}

void RecordMember(lua_State* L, const ClassInfo* owner, std::string_view name, MemberKind kind, bool writable,
                  std::vector<FormText (*)()> forms) {
  StateData& data = Data(L);
  data.surface.members.push_back(MemberRecord{owner, data.Intern(name), kind, writable, std::move(forms), data.surface.module});
}

// ---- State internals ----

StateCore::~StateCore() { Finish(); }

void StateCore::Finish() noexcept {
  // Set before lua_close, because finalizers may destroy LuaFunction objects, whose destructors
  // must then leave the registry alone. A second call finds L null and returns.
  closed = true;
  if (L == nullptr) return;
  lua_State* state = L;
  lua_close(state);
  L = nullptr;
  // The data must outlive lua_close: BoxGc still reads the ClassInfo entries while the last boxes
  // are finalized.
  data.reset();
}

// Creates the registry tables that PushObject, PushShared and SetPayloadMetatable look up, so it
// must run before any of them.
void InitBinding(lua_State* L, StateData& data) {
  auto weakTable = [L] {
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    return luaL_ref(L, LUA_REGISTRYINDEX);
  };
  data.objects = weakTable();
  data.sharedObjects = weakTable();
  lua_createtable(L, 0, 2);
  lua_pushcfunction(L, &PayloadGc);
  lua_setfield(L, -2, "__gc");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  data.payloadMeta = luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace detail

// ---- Lua functions held by C++ ----

LuaFunction::LuaFunction(lua_State* L, int index) {
  detail::StateData& data = detail::Data(L);
  // A constructor runs with a usable Lua state at hand, so it is a good moment to free the
  // references queued by destructors.
  detail::ReleaseDroppedFunctions(L, data);
  // Sharing the core lets this object outlive the State: the destructor can still read closed
  // after the runtime has gone.
  core_ = data.core->shared_from_this();
  identity_ = lua_topointer(L, index);
  // luaL_ref pops what it stores, so a copy is pushed and the caller's slot stays as it was.
  lua_pushvalue(L, index);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaFunction::~LuaFunction() {
  if (core_->closed || core_->data == nullptr) return;  // the registry goes with the runtime
  try {
    // The reference is only queued, so the destructor never calls into Lua. The function stays
    // referenced until the next ReleaseDroppedFunctions.
    core_->data->droppedFunctions.push_back(ref_);
  } catch (...) {
    // Out of memory: the reference stays until the State closes.
  }
}

namespace detail {
void ReleaseDroppedFunctions(lua_State* L, StateData& data) noexcept {
  for (int ref : data.droppedFunctions) luaL_unref(L, LUA_REGISTRYINDEX, ref);
  data.droppedFunctions.clear();
}

bool IsAlive(const LuaFunction& function) noexcept { return function.alive(); }
const void* IdentityOf(const LuaFunction& function) noexcept { return function.identity(); }
const StateCore* CoreOf(const LuaFunction& function) noexcept { return &function.core(); }
}  // namespace detail

}  // namespace script
