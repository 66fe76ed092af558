// The static class Time as scripts see it: the frame clock's times, scale and frame count.
#include "engine/loop/Time.h"
#include "script/Lua.h"

namespace script::detail {

namespace {

void BindTime(State& s) {
  using engine::Time;
  Class<Time>(s, "Time")
      .StaticProperty("deltaTime", &Time::deltaTime)
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .StaticProperty("time", &Time::time)
      .StaticProperty("unscaledTime", &Time::unscaledTime)
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .StaticProperty("frameCount", &Time::frameCount)
      .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale)
      .StaticProperty("maximumDeltaTime", &Time::maximumDeltaTime, &Time::SetMaximumDeltaTime);
}

}  // namespace

void RegisterTime(State& state) { BindTime(state); }

}  // namespace script::detail
