// The static class Debug as scripts see it: information, warning and error lines to the log.
#include "engine/log/Log.h"
#include "script/Lua.h"

namespace script::detail {

namespace {

struct DebugClass {};

void BindDebug(State& s) {
  Class<DebugClass>(s, "Debug")
      .StaticMethod("Log", [](const AnyText& message) { engine::Log::Info(message.text); })
      .StaticMethod("LogWarning", [](const AnyText& message) { engine::Log::Warning(message.text); })
      .StaticMethod("LogError", [](const AnyText& message) { engine::Log::Error(message.text); });
}

}  // namespace

void RegisterDebug(State& state) { BindDebug(state); }

}  // namespace script::detail
