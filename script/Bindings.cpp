// The list of module registrations and the one call that binds everything into a State.
#include "script/Bindings.h"

#include <string>
#include <utility>
#include <vector>

#include "script/Lua.h"

namespace script {

namespace detail {
void RegisterValueTypes(State& state);
void RegisterEngineObjects(State& state);
void RegisterAssets(State& state);
void RegisterAudio(State& state);
void RegisterRandom(State& state);
void RegisterRender(State& state);
void RegisterPhysics(State& state);
void RegisterTween(State& state);
void RegisterUi(State& state);
void RegisterListView(State& state);
void RegisterLines(State& state);
void RegisterInput(State& state);
void RegisterAnimation(State& state);
void RegisterWidgetEngine(State& state);
void RegisterCoroutines(State& state);
void RegisterWeb(State& state);
void RegisterEffects(State& state);
}  // namespace detail

namespace {

struct Module {
  std::string name;
  RegisterFunction function;
};

std::vector<Module>& Modules() {
  static std::vector<Module> modules;
  return modules;
}

// Registry key marking a State that has been filled.
char kRegisteredKey;

}  // namespace

void Bindings::Add(std::string_view module, RegisterFunction function) {
  for (const Module& existing : Modules())
    if (existing.function == function) return;
  Modules().push_back(Module{std::string(module), function});
}

bool Bindings::Has(std::string_view module) {
  for (const Module& existing : Modules())
    if (existing.name == module) return true;
  return false;
}

void Bindings::RegisterEngine(State& state) {
  detail::RegisterValueTypes(state);
  detail::RegisterEngineObjects(state);
  detail::RegisterAssets(state);
  detail::RegisterWeb(state);
  detail::RegisterCoroutines(state);
  detail::RegisterAudio(state);
  detail::RegisterRandom(state);
  detail::RegisterRender(state);
  detail::RegisterPhysics(state);
  detail::RegisterTween(state);
  detail::RegisterUi(state);
  detail::RegisterListView(state);
  detail::RegisterLines(state);
  detail::RegisterInput(state);
  detail::RegisterAnimation(state);
  detail::RegisterWidgetEngine(state);
  detail::RegisterEffects(state);
}

void Bindings::RegisterAll(State& state) {
  lua_State* L = detail::CheckOpen(state);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kRegisteredKey);
  const bool done = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  if (done) return;
  lua_pushboolean(L, 1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kRegisteredKey);
  detail::SurfaceRecords& surface = detail::Data(L).surface;
  surface.module = "engine";
  RegisterEngine(state);
  // By index: a registration function may add further modules.
  for (size_t i = 0; i < Modules().size(); ++i) {
    const RegisterFunction function = Modules()[i].function;
    surface.module = detail::Data(L).Intern(Modules()[i].name);
    function(state);
  }
  // What the program binds after this (its own helpers) counts as the program's.
  surface.module = "app";
}

}  // namespace script
