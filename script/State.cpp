// script::State: creating and closing the runtime, running chunks, calling functions by name and
// the module searchers.
#include "script/State.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/log/Log.h"
#include "script/Lua.h"

namespace script {

// ---- ScriptError ----

namespace {
// FromText cuts at the first occurrence of this text. The leading newline is part of the mark, so
// the words in the middle of a line do not match.
constexpr std::string_view kTracebackMark = "\nstack traceback:";

std::string Join(const std::string& message, const std::string& traceback) {
  return traceback.empty() ? message : message + "\n" + traceback;
}
}  // namespace

// The base class is initialised before the members, so Join reads both strings before they are
// moved from.
ScriptError::ScriptError(std::string message, std::string traceback)
    : std::runtime_error(Join(message, traceback)), message_(std::move(message)), traceback_(std::move(traceback)) {}

// For "x:1: bad\nstack traceback:\n\t..." the message becomes "x:1: bad" and the traceback starts
// at "stack traceback:". The newline between them is dropped by mark + 1 and put back by Join, so
// what() equals the original text. Text without the mark becomes the message alone.
ScriptError ScriptError::FromText(const std::string& text) {
  const size_t mark = text.find(kTracebackMark);
  if (mark == std::string::npos) return ScriptError(text);
  return ScriptError(text.substr(0, mark), text.substr(mark + 1));
}

namespace detail {

void InitBinding(lua_State* L, StateData& data);

namespace {

// The text of the error value at the top of the stack.
std::string ErrorText(lua_State* L) {
  // The length is taken from Lua, so text with embedded zero bytes is kept whole. A table or other
  // value that is neither string nor number yields null and is described by its type name instead.
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  if (text == nullptr) return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
  return std::string(text, size);
}

int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  // Called by Lua's C code: nothing may be thrown from here, not even by making the text.
  try {
    LogCallbackError((std::string("unprotected script error: ") + (message ? message : "?")).c_str());
  } catch (...) {
    LogCallbackError("unprotected script error");
  }
  return 0;  // Lua aborts
}

// print(...): the values as tostring() gives them, separated by tabs, to the engine log.
int Print(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&buffer, '\t');
    // Pushes the converted string, honouring __tostring, and luaL_addvalue then pops it. The pair
    // must stay together because the buffer may keep its own slot on the stack between operations.
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  // A C++ exception must not travel through Lua's C frames, so a failure to log is swallowed. The
  // text stays valid here because its string is still on the stack.
  try {
    engine::Log::Info(std::string_view(text, size));
  } catch (...) {
  }
  return 0;
}

// IsNull(value): true for nil and for engine objects that have been destroyed.
int IsNull(lua_State* L) {
  // A call without arguments counts as nil too.
  bool null = lua_isnoneornil(L, 1);
  if (!null) {
    if (const Box* box = ToBox(L, 1); box != nullptr && box->hold == Hold::Object)
      null = static_cast<const ObjectBox*>(box)->ref.get() == nullptr;
  }
  lua_pushboolean(L, null ? 1 : 0);
  return 1;
}

// (name, args...) -> the results of calling the function `name` (dotted names walk tables).
// Plain C style: it raises Lua errors, so it holds no C++ objects.
int CallByName(lua_State* L) {
  // For "GameStart.OnLogin" the first round looks up "GameStart" in the globals and the second
  // looks up "OnLogin" in that result. Each round replaces the container with the value found, so
  // one extra slot is in use between rounds. Lookups respect metamethods, and indexing a value
  // that does not support it raises Lua's own error.
  size_t length = 0;
  const char* name = lua_tolstring(L, 1, &length);
  const char* end = name + length;
  lua_pushglobaltable(L);
  for (const char* start = name;;) {
    const char* dot = static_cast<const char*>(std::memchr(start, '.', static_cast<size_t>(end - start)));
    lua_pushlstring(L, start, static_cast<size_t>((dot != nullptr ? dot : end) - start));
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (dot == nullptr) break;
    // Stops at a missing table so that the error carries the full dotted name rather than a
    // complaint about indexing nil.
    if (lua_isnil(L, -1)) return luaL_error(L, "attempt to call a nil value (global '%s')", name);
    start = dot + 1;
  }
  if (lua_isnil(L, -1)) return luaL_error(L, "attempt to call a nil value (global '%s')", name);
  // The function takes the name's slot, which puts it directly below its arguments as lua_call
  // expects.
  lua_replace(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

struct SearcherData : Payload {
  Searcher searcher;
  explicit SearcherData(Searcher s) : searcher(std::move(s)) {}
};

// A package.searchers entry: (name) -> loader, name | reason.
int SearcherThunk(lua_State* L) {
  const auto& data = UpvalueData<SearcherData>(L);
  return Guarded(L, Site{"require", 0}, [&]() -> int {
    const std::string name = Convert<std::string>::From(L, 1);
    const std::optional<std::string> source = data.searcher(name);
    // Returning a string instead of a loader tells require to try the next searcher; the string
    // becomes part of the final "not found" error.
    if (!source) {
      lua_pushfstring(L, "no module '%s' in the script loader", name.c_str());
      return 1;
    }
    // The "@" makes Lua treat the chunk name as a file name, so errors read "name:3:" rather than
    // [string "name"]:3:. Mode "t" refuses precompiled chunks.
    const std::string chunkName = "@" + name;
    if (luaL_loadbufferx(L, source->data(), source->size(), chunkName.c_str(), "t") != LUA_OK) {
      std::string message = ErrorText(L);
      lua_pop(L, 1);
      throw Error("error loading module '" + name + "' from the script loader:\n\t" + message);
    }
    // The second result is what require passes on to the loader as its extra argument.
    lua_pushlstring(L, name.data(), name.size());
    return 2;
  });
}

// Registry keys of the binding's own values.
char kFileSearchersKey;
// Only the addresses of these variables matter: they serve as unique registry keys. This one holds
// how many searchers AddSearcher has put at the front of the list.
char kCustomSearcherCountKey;

// package.searchers, read without metamethods.
void PushSearchers(lua_State* L) {
  // The two removals at the end drop the loaded table and the package table, leaving just the
  // searchers on the stack. On failure the stack is back at its starting height before the throw.
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_pushliteral(L, LUA_LOADLIBNAME);
  lua_rawget(L, -2);
  lua_pushliteral(L, "searchers");
  lua_rawget(L, -2);
  lua_remove(L, -2);
  lua_remove(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    throw ScriptError("package.searchers is not a table");
  }
}

}  // namespace

// Leaves the results from base + 1 upwards and returns base; the caller must restore the stack
// with lua_settop(L, base). On failure the stack is already restored when ScriptError is thrown.
int RunChunk(StateCore& core, std::string_view code, std::string_view chunkName, int results) {
  lua_State* L = core.L;
  const int base = lua_gettop(L);
  lua_pushcfunction(L, &MessageHandler);
  const std::string name(chunkName);
  int status = luaL_loadbufferx(L, code.data(), code.size(), name.c_str(), "t");
  // The handler sits at base + 1 and runs only for errors raised while the chunk executes. A
  // syntax error comes straight from the load, so it has no traceback.
  if (status == LUA_OK) status = lua_pcall(L, 0, results, base + 1);
  if (status != LUA_OK) {
    std::string text = ErrorText(L);
    lua_settop(L, base);
    throw ScriptError::FromText(text);
  }
  lua_remove(L, base + 1);
  return base;
}

// Expects the arguments already on top of the stack and consumes them, also on failure. Results
// and the returned base follow the same convention as RunChunk.
int CallNamed(StateCore& core, std::string_view name, int args, int results) {
  lua_State* L = core.L;
  const int base = lua_gettop(L) - args;
  lua_pushcfunction(L, &MessageHandler);
  // The name lookup happens inside the protected call, so a missing function or a failing __index
  // is reported like any other script error.
  lua_pushcfunction(L, &CallByName);
  lua_pushlstring(L, name.data(), name.size());
  lua_rotate(L, base + 1, 3);  // handler, caller and name below the arguments
  if (lua_pcall(L, args + 1, results, base + 1) != LUA_OK) {
    std::string text = ErrorText(L);
    lua_settop(L, base);
    throw ScriptError::FromText(text);
  }
  lua_remove(L, base + 1);
  return base;
}

}  // namespace detail

// ---- State ----

State::State() : core_(std::make_shared<detail::StateCore>()) {
  lua_State* L = luaL_newstate();
  if (L == nullptr) throw std::bad_alloc();
  core_->L = L;
  core_->data = std::make_unique<detail::StateData>();
  core_->data->core = core_.get();
  *static_cast<detail::StateData**>(lua_getextraspace(L)) = core_->data.get();
  lua_atpanic(L, &detail::Panic);
  luaL_openlibs(L);
  detail::InitBinding(L, *core_->data);

  lua_pushcfunction(L, &detail::Print);
  lua_setglobal(L, "print");
  lua_pushcfunction(L, &detail::IsNull);
  lua_setglobal(L, "IsNull");
  detail::RecordMember(L, nullptr, "IsNull", detail::MemberKind::Function, false,
                       {[] { return detail::FormText{{"any"}, {"boolean"}}; }});

  // Remember the standard file searchers (Lua files, C libraries, all-in-one) for
  // DisableFileSearchers; entry 1 is package.preload's.
  detail::PushSearchers(L);
  lua_createtable(L, 3, 0);
  for (lua_Integer i = 2; i <= 4; ++i) {
    lua_rawgeti(L, -2, i);
    lua_rawseti(L, -2, i - 1);
  }
  lua_rawsetp(L, LUA_REGISTRYINDEX, &detail::kFileSearchersKey);
  lua_pop(L, 1);
  lua_pushinteger(L, 0);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &detail::kCustomSearcherCountKey);
}

State::~State() { Close(); }

void State::Close() {
  if (core_ == nullptr || core_->closed) return;
  // Set before Finish, so a nested Close returns at once. With a call still in progress (depth
  // above 0), only the flag changes here.
  core_->closed = true;
  if (core_->depth == 0) core_->Finish();
}

bool State::IsOpen() const { return core_ != nullptr && !core_->closed; }

lua_State* State::L() const { return IsOpen() ? core_->L : nullptr; }

double State::ScriptSeconds() { return static_cast<double>(detail::ScriptClock::nanoseconds) * 1e-9; }

size_t State::MemoryBytes() const {
  lua_State* L = this->L();
  if (L == nullptr) return 0;
  return static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
}

void State::DoString(std::string_view text, std::string_view chunkName) {
  lua_State* L = detail::CheckOpen(*this);
  // This local copy keeps the core alive if the script destroys the State during the call. It is
  // declared before the scope, so it also outlives it.
  auto core = core_;
  detail::EntryScope scope(*core);
  const int base = detail::RunChunk(*core, text, chunkName, 0);
  lua_settop(L, base);
}

// Only ScriptError is turned into text; other exceptions pass through to the caller.
std::optional<std::string> State::TryDoString(std::string_view text, std::string_view chunkName) {
  try {
    DoString(text, chunkName);
    return std::nullopt;
  } catch (const ScriptError& error) {
    return std::string(error.what());
  }
}

void State::CallGlobal(std::string_view name) {
  lua_State* L = detail::CheckOpen(*this);
  auto core = core_;
  detail::EntryScope scope(*core);
  const int base = detail::CallNamed(*core, name, 0, 0);
  lua_settop(L, base);
}

void State::AddSearcher(Searcher searcher) {
  lua_State* L = detail::CheckOpen(*this);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &detail::kCustomSearcherCountKey);
  const lua_Integer added = lua_tointeger(L, -1);
  lua_pop(L, 1);

  detail::PushSearchers(L);
  const int searchers = lua_gettop(L);
  const auto count = static_cast<lua_Integer>(lua_rawlen(L, searchers));
  const lua_Integer position = added + 1;
  // Moves entries up from the end, since going upwards would overwrite ones not yet moved. With
  // one searcher already added and five entries in total, position is 2: entries 5 to 2 move to 6
  // to 3 and the new one lands in slot 2.
  for (lua_Integer i = count; i >= position; --i) {
    lua_rawgeti(L, searchers, i);
    lua_rawseti(L, searchers, i + 1);
  }
  // The payload is left on the stack and becomes the closure's first upvalue, where SearcherThunk
  // finds it.
  detail::NewPayload<detail::SearcherData>(L, std::move(searcher));
  lua_pushcclosure(L, &detail::SearcherThunk, 1);
  lua_rawseti(L, searchers, position);
  lua_pop(L, 1);

  lua_pushinteger(L, added + 1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &detail::kCustomSearcherCountKey);
}

void State::DisableFileSearchers() {
  lua_State* L = detail::CheckOpen(*this);
  detail::PushSearchers(L);
  const int searchers = lua_gettop(L);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &detail::kFileSearchersKey);
  const int files = lua_gettop(L);
  // Rebuild the list without the file searchers, keeping the order of the others.
  lua_newtable(L);
  const int kept = lua_gettop(L);
  lua_Integer out = 0;
  const auto count = static_cast<lua_Integer>(lua_rawlen(L, searchers));
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_rawgeti(L, searchers, i);
    bool isFile = false;
    // Matches by identity, not position, because added searchers shift the standard ones. A second
    // call finds no matches and leaves the list as it is.
    for (lua_Integer j = 1; j <= 3 && !isFile; ++j) {
      lua_rawgeti(L, files, j);
      isFile = lua_rawequal(L, -1, -2) != 0;
      lua_pop(L, 1);
    }
    if (isFile) lua_pop(L, 1);
    else lua_rawseti(L, kept, ++out);
  }
  // Writes back into the same table, so existing references to it see the change. With one added
  // searcher, five entries shrink to two and slots 3 to 5 become nil. Added searchers remain at
  // the front, so the stored count stays right.
  for (lua_Integer i = 1; i <= count; ++i) {
    if (i <= out) lua_rawgeti(L, kept, i);
    else lua_pushnil(L);
    lua_rawseti(L, searchers, i);
  }
  lua_settop(L, searchers - 1);
}

}  // namespace script
