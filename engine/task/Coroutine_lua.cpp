// Lua coroutines as engine tasks: `self:StartCoroutine(function() ... coroutine.yield(x) ... end)`.
//
// A started function runs in a Lua thread of its own, resumed by an engine task on the behaviour.
// What it yields says what to wait for:
//   nothing, nil, a number or a flag     the next frame
//   WaitForSeconds(s)                    s seconds of scaled time
//   WaitForSecondsRealtime(s)            s seconds of real time
//   WaitForEndOfFrame()                  the end of this frame
//   WaitUntil(f) / WaitWhile(f)          until f() is true / false, checked once per frame
//   an AsyncOperation                    its completion (scene, bundle and asset loads, web requests)
//   a Coroutine                          its end
// StopCoroutine, StopAllCoroutines and the behaviour's deactivation or destruction end it as they
// end C++ tasks. An error inside it is logged with its traceback and ends that coroutine only.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/log/Log.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/task/AsyncOperation.h"
#include "engine/task/Task.h"
#include "script/Lua.h"
#include "script/TaskHandle.h"

namespace script {
namespace detail {
namespace {

struct WaitSeconds {
  double seconds = 0.0;
};
struct WaitRealtime {
  double seconds = 0.0;
};
struct WaitEndOfFrame {};
struct WaitCondition {
  Callback<bool()> predicate;
};
struct WaitWhileCondition {
  Callback<bool()> predicate;
};

// A Lua thread running a script function, anchored in the registry while its task lives.
struct LuaThread {
  std::shared_ptr<const LuaFunction> anchor;  // the thread value
  lua_State* thread = nullptr;
  lua_State* starter = nullptr;  // the caller of the first resume (C stack accounting), then null
  bool failed = false;
};

}  // namespace
}  // namespace detail

// A function handed to StartCoroutine: becomes a new Lua thread holding it.
template <>
struct Convert<std::shared_ptr<detail::LuaThread>> {
  static std::shared_ptr<detail::LuaThread> From(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TFUNCTION) throw detail::ArgError{index, "function"};
    index = lua_absindex(L, index);
    auto thread = std::make_shared<detail::LuaThread>();
    thread->thread = lua_newthread(L);
    lua_pushvalue(L, index);
    lua_xmove(L, thread->thread, 1);
    thread->anchor = std::make_shared<const LuaFunction>(L, -1);
    lua_pop(L, 1);
    thread->starter = L;
    return thread;
  }
  static int Is(lua_State* L, int index) { return lua_type(L, index) == LUA_TFUNCTION ? kExact : kNoMatch; }
};

namespace detail {
namespace {

enum class WaitKind { Done, Frame, Seconds, Realtime, EndOfFrame, Until, While, Operation, Coroutine };

struct Next {
  WaitKind kind = WaitKind::Done;
  double seconds = 0.0;
  Callback<bool()> predicate;
  std::shared_ptr<engine::AsyncOperation> operation;
  engine::Ref<engine::Coroutine> coroutine;
};

// The failed thread's own stack takes the traceback (the thread that resumed it may be busy).
void LogFailure(LuaThread& running, lua_State* thread) {
  running.failed = true;
  const char* message = lua_tostring(thread, -1);
  luaL_traceback(thread, thread, message != nullptr ? message : "(error object is not a string)", 0);
  engine::Log::Error(std::string("coroutine failed: ") + lua_tostring(thread, -1));
  lua_pop(thread, 1);
}

// What the value the thread yielded at `index` asks to wait for.
Next WaitFor(lua_State* co, int index) {
  Next next;
  const int type = lua_type(co, index);
  if (type == LUA_TNONE || type == LUA_TNIL || type == LUA_TNUMBER || type == LUA_TBOOLEAN) {
    next.kind = WaitKind::Frame;
  } else if (Convert<WaitSeconds>::Is(co, index)) {
    next.kind = WaitKind::Seconds;
    next.seconds = Convert<WaitSeconds>::From(co, index).seconds;
  } else if (Convert<WaitRealtime>::Is(co, index)) {
    next.kind = WaitKind::Realtime;
    next.seconds = Convert<WaitRealtime>::From(co, index).seconds;
  } else if (Convert<WaitEndOfFrame>::Is(co, index)) {
    next.kind = WaitKind::EndOfFrame;
  } else if (Convert<WaitCondition>::Is(co, index)) {
    next.kind = WaitKind::Until;
    next.predicate = Convert<WaitCondition>::From(co, index).predicate;
  } else if (Convert<WaitWhileCondition>::Is(co, index)) {
    next.kind = WaitKind::While;
    next.predicate = Convert<WaitWhileCondition>::From(co, index).predicate;
  } else if (Convert<std::shared_ptr<engine::AsyncOperation>>::Is(co, index) == kExact) {
    next.kind = WaitKind::Operation;
    next.operation = Convert<std::shared_ptr<engine::AsyncOperation>>::From(co, index);
  } else if (Convert<engine::Coroutine*>::Is(co, index) == kExact) {
    next.kind = WaitKind::Coroutine;
    next.coroutine = engine::Ref<engine::Coroutine>(Convert<engine::Coroutine*>::From(co, index));
  } else {
    throw Error(std::string("a coroutine cannot wait for a ") + TypeNameAt(co, index));
  }
  return next;
}

// Runs the thread up to its next yield (or its end) and says what it waits for.
Next Resume(LuaThread& running) {
  const LuaFunction& anchor = *running.anchor;
  StateCore& core = anchor.core();
  if (core.closed) return {};
  EntryScope scope(core);
  lua_State* co = running.thread;
  lua_State* from = std::exchange(running.starter, nullptr);
  int results = 0;
  const int status = lua_resume(co, from, 0, &results);
  if (status == LUA_OK) {
    lua_settop(co, 0);
    return {};
  }
  if (status != LUA_YIELD) {
    LogFailure(running, co);
    lua_settop(co, 0);
    return {};
  }
  Next next;
  try {
    if (results == 0) next.kind = WaitKind::Frame;
    else next = WaitFor(co, lua_gettop(co) - results + 1);
  } catch (const std::exception& error) {
    running.failed = true;
    engine::Log::Error(std::string("coroutine failed: ") + error.what());
    next = {};
  }
  lua_pop(co, results);
  return next;
}

// The predicate of WaitUntil/WaitWhile; an error in it ends the coroutine (the wait ends at once).
bool Holds(LuaThread& running, const Callback<bool()>& predicate) {
  const LuaFunction* function = predicate.lua();
  if (function == nullptr) return predicate();
  StateCore& core = function->core();
  if (core.closed) {
    running.failed = true;
    return true;
  }
  EntryScope scope(core);
  lua_State* L = core.L;
  const int base = lua_gettop(L);
  lua_pushcfunction(L, &MessageHandler);
  lua_rawgeti(L, LUA_REGISTRYINDEX, function->ref());
  if (lua_pcall(L, 0, 1, base + 1) != LUA_OK) {
    engine::Log::Error(std::string("coroutine failed: ") + lua_tostring(L, -1));
    lua_settop(L, base);
    running.failed = true;
    return true;
  }
  const bool holds = lua_toboolean(L, -1) != 0;
  lua_settop(L, base);
  return holds;
}

engine::Task RunLuaThread(std::shared_ptr<LuaThread> running) {
  for (;;) {
    Next next = Resume(*running);
    if (next.kind == WaitKind::Done) co_return;
    if (next.kind == WaitKind::Frame) {
      co_await engine::NextFrame{};
    } else if (next.kind == WaitKind::Seconds) {
      engine::WaitForSeconds wait{next.seconds};
      co_await wait;
    } else if (next.kind == WaitKind::Realtime) {
      engine::WaitForSecondsRealtime wait{next.seconds};
      co_await wait;
    } else if (next.kind == WaitKind::EndOfFrame) {
      co_await engine::WaitForEndOfFrame{};
    } else if (next.kind == WaitKind::Until || next.kind == WaitKind::While) {
      const bool until = next.kind == WaitKind::Until;
      LuaThread* self = running.get();
      Callback<bool()> predicate = next.predicate;
      engine::WaitUntil wait{[self, predicate, until] { return Holds(*self, predicate) == until || self->failed; }};
      co_await wait;
      if (running->failed) co_return;
    } else if (next.kind == WaitKind::Operation) {
      std::shared_ptr<engine::AsyncOperation> operation = next.operation;
      co_await operation;
    } else if (next.kind == WaitKind::Coroutine) {
      engine::Ref<engine::Coroutine> other = next.coroutine;
      engine::WaitWhile wait{[other] {
        engine::Coroutine* c = other.get();
        return c != nullptr && c->running();
      }};
      co_await wait;
    }
  }
}

}  // namespace

void RegisterCoroutines(State& s) {
  using engine::Coroutine;
  using engine::MonoBehaviour;
  Class<WaitSeconds>(s, "WaitForSeconds").Constructor([](double seconds) { return WaitSeconds{seconds}; });
  Class<WaitRealtime>(s, "WaitForSecondsRealtime").Constructor([](double seconds) { return WaitRealtime{seconds}; });
  Class<WaitEndOfFrame>(s, "WaitForEndOfFrame").Constructor([] { return WaitEndOfFrame{}; });
  Class<WaitCondition>(s, "WaitUntil").Constructor([](Callback<bool()> predicate) {
    if (predicate.empty()) throw Error("WaitUntil needs a function");
    return WaitCondition{std::move(predicate)};
  });
  Class<WaitWhileCondition>(s, "WaitWhile").Constructor([](Callback<bool()> predicate) {
    if (predicate.empty()) throw Error("WaitWhile needs a function");
    return WaitWhileCondition{std::move(predicate)};
  });
  Class<MonoBehaviour>(s, "MonoBehaviour")
      .Method("StartCoroutine",
              [](MonoBehaviour& self, std::shared_ptr<LuaThread> thread) {
                return self.StartCoroutine(RunLuaThread(std::move(thread)));
              },
              [](MonoBehaviour& self, const std::shared_ptr<TaskHandle>& handle) {
                if (!handle || !handle->task.valid())
                  throw std::runtime_error("StartCoroutine: the task is missing or was started already");
                return self.StartCoroutine(std::move(handle->task));
              })
      .Method("StopCoroutine", [](MonoBehaviour& self, Coroutine* coroutine) { self.StopCoroutine(coroutine); })
      .Method("StopAllCoroutines", &MonoBehaviour::StopAllCoroutines);
}

}  // namespace detail
}  // namespace script
