// The cost of the binding, each against a hand-written Lua C API equivalent doing the same work,
// measured in the same run:
//   lua_bound_call     a bound component method called from Lua (comp:Add(1)) vs a hand-written
//                      lua_CFunction on a userdata holding the same Ref, in the fastest
//                      hand-written form: the metatable checked against the one held in the
//                      function's upvalue (no look-up by name), luaL_checkinteger, a methods
//                      table as __index
//   lua_bound_vector   a bound Vector3 method (v:Set(1, 2, 3)) vs the same by hand
//   lua_callback       a Lua function called from C++ through script::Callback vs a raw lua_pcall
// Each bound path must stay within 2x of its baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/math/Vector3.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/register_lua.h"
#include "script/Lua.h"
#include "bench/Figures.h"

namespace {

constexpr int kCallsPerIteration = 10000;
constexpr double kTarget = 2.0;

using Clock = std::chrono::steady_clock;

double NanosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

class Counter final : public engine::MonoBehaviour {
 public:
  int Add(int n) { return total += n; }
  int total = 0;
};

// ---- Hand-written bindings (the baselines) ----

constexpr const char* kRawCounter = "bench.RawCounter";
constexpr const char* kRawVector = "bench.RawVector3";

// The userdata at `index` when its metatable is the one in upvalue 1, else a Lua error.
void* CheckRaw(lua_State* L, int index, const char* name) {
  void* p = lua_touserdata(L, index);
  if (p == nullptr || !lua_getmetatable(L, index) || !lua_rawequal(L, -1, lua_upvalueindex(1)))
    luaL_typeerror(L, index, name);
  lua_pop(L, 1);
  return p;
}

int RawCounterAdd(lua_State* L) {
  auto* ref = static_cast<engine::Ref<Counter>*>(CheckRaw(L, 1, kRawCounter));
  Counter* counter = ref->get();
  if (counter == nullptr) return luaL_error(L, "object has been destroyed");
  const lua_Integer n = luaL_checkinteger(L, 2);
  lua_pushinteger(L, counter->Add(static_cast<int>(n)));
  return 1;
}

int RawVectorSet(lua_State* L) {
  auto* v = static_cast<engine::Vector3*>(CheckRaw(L, 1, kRawVector));
  const auto x = static_cast<float>(luaL_checknumber(L, 2));
  const auto y = static_cast<float>(luaL_checknumber(L, 3));
  const auto z = static_cast<float>(luaL_checknumber(L, 4));
  v->Set(x, y, z);
  return 0;
}

// The metatable `name` with a methods table as __index; the method holds the metatable as its
// upvalue.
void DefineRawClass(lua_State* L, const char* name, const char* method, lua_CFunction function) {
  luaL_newmetatable(L, name);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, function, 1);
  lua_setfield(L, -2, method);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

// ---- The shared setting ----

struct World {
  engine::Engine engine;
  script::State state;
  Counter* counter = nullptr;
  script::Callback<void(int)> callback;
  int callbackRef = LUA_NOREF;

  World() {
    counter = engine::GameObject::Create("counter")->AddComponent<Counter>();
    engine::InstallEngine();
    engine::RegisterEngineLua(state);
    script::Class<Counter>(state, "Counter").Base<engine::MonoBehaviour>().Method("Add", &Counter::Add);
    lua_State* L = state.L();
    DefineRawClass(L, kRawCounter, "Add", &RawCounterAdd);
    DefineRawClass(L, kRawVector, "Set", &RawVectorSet);

    script::SetGlobal(state, "bound", counter);
    new (lua_newuserdatauv(L, sizeof(engine::Ref<Counter>), 0)) engine::Ref<Counter>(counter);
    luaL_setmetatable(L, kRawCounter);
    lua_setglobal(L, "raw");
    new (lua_newuserdatauv(L, sizeof(engine::Vector3), 0)) engine::Vector3();
    luaL_setmetatable(L, kRawVector);
    lua_setglobal(L, "rawVector");

    state.DoString(R"(
      boundVector = Vector3(0, 0, 0)
      function CallMethod(object, n) for i = 1, n do object:Add(1) end end
      function CallSet(vector, n) for i = 1, n do vector:Set(1, 2, 3) end end
      sink = 0
      function OnValue(v) sink = sink + v end
    )");
    // The callback under test reaches C++ through a bound function, as the components' do.
    script::Function(state, "HandOver", [this](script::Callback<void(int)> f) { callback = std::move(f); });
    state.DoString("HandOver(OnValue)");
    lua_getglobal(L, "OnValue");
    callbackRef = luaL_ref(L, LUA_REGISTRYINDEX);
  }

  // Runs the Lua loop `function` over the global `object` and returns the time per call.
  double TimeLoop(const char* function, const char* object) {
    lua_State* L = state.L();
    lua_getglobal(L, function);
    lua_getglobal(L, object);
    lua_pushinteger(L, kCallsPerIteration);
    const auto start = Clock::now();
    if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
      std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    return NanosSince(start) / kCallsPerIteration;
  }
};

World* g_world = nullptr;

World& world() {
  if (g_world == nullptr) g_world = new World();
  return *g_world;
}

std::vector<double> g_boundCall, g_rawCall, g_boundVector, g_rawVector, g_callback, g_rawCallback;

void BM_BoundComponentMethod(benchmark::State& s) {
  for (auto _ : s) g_boundCall.push_back(world().TimeLoop("CallMethod", "bound"));
}
void BM_RawComponentMethod(benchmark::State& s) {
  for (auto _ : s) g_rawCall.push_back(world().TimeLoop("CallMethod", "raw"));
}
void BM_BoundVectorMethod(benchmark::State& s) {
  for (auto _ : s) g_boundVector.push_back(world().TimeLoop("CallSet", "boundVector"));
}
void BM_RawVectorMethod(benchmark::State& s) {
  for (auto _ : s) g_rawVector.push_back(world().TimeLoop("CallSet", "rawVector"));
}

void BM_Callback(benchmark::State& s) {
  World& w = world();
  for (auto _ : s) {
    const auto start = Clock::now();
    for (int i = 0; i < kCallsPerIteration; ++i) w.callback(1);
    g_callback.push_back(NanosSince(start) / kCallsPerIteration);
  }
}

void BM_RawPcall(benchmark::State& s) {
  World& w = world();
  lua_State* L = w.state.L();
  for (auto _ : s) {
    const auto start = Clock::now();
    for (int i = 0; i < kCallsPerIteration; ++i) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, w.callbackRef);
      lua_pushinteger(L, 1);
      if (lua_pcall(L, 1, 0, 0) != LUA_OK) lua_pop(L, 1);
    }
    g_rawCallback.push_back(NanosSince(start) / kCallsPerIteration);
  }
}

// Interleaved repetitions so that each pair sees the same machine state.
BENCHMARK(BM_BoundComponentMethod)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawComponentMethod)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoundVectorMethod)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawVectorMethod)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Callback)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawPcall)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void Figure(const char* name, const std::vector<double>& measured, const std::vector<double>& baseline) {
  bench::PrintFigure(name, measured, baseline, "ns", kTarget);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Figure("lua_bound_call", g_boundCall, g_rawCall);
  Figure("lua_bound_vector", g_boundVector, g_rawVector);
  Figure("lua_callback", g_callback, g_rawCallback);
  delete g_world;
  return 0;
}
