/*
 * Serves frame timing from one shared g_time record, which the engine fills and the setters here
 * also change. Getters copy its fields; realtimeSinceStartup instead asks the running engine's
 * clock.
 */
#include "engine/loop/Time.h"

#include <algorithm>

#include "engine/loop/Engine.h"
#include "engine/loop/TimeState.h"

namespace engine {

namespace detail {
TimeState g_time;
}

using detail::g_time;

float Time::deltaTime() { return static_cast<float>(g_time.deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(g_time.unscaledDeltaTime); }
double Time::time() { return g_time.time; }
double Time::unscaledTime() { return g_time.unscaledTime; }
int64_t Time::frameCount() { return g_time.frameCount; }
float Time::timeScale() { return g_time.timeScale; }
// A negative or NaN scale is stored as 0.
void Time::SetTimeScale(float scale) { g_time.timeScale = std::max(0.0f, scale); }
float Time::maximumDeltaTime() { return g_time.maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) { g_time.maximumDeltaTime = std::max(0.0f, seconds); }

double Time::realtimeSinceStartup() {
  Engine* engine = Engine::Current();
  // Without a running engine there is no clock to read, hence 0.
  return engine ? std::max(0.0, engine->clock().Now() - g_time.startClock) : 0.0;
}

}  // namespace engine
