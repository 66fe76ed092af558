// The list of module registrations and the one call that binds everything into a State.
#include "script/Bindings.h"

#include <string>
#include <utility>
#include <vector>

#include "script/Lua.h"

namespace script {

namespace {

struct Module {
  std::string name;
  RegisterFunction function;
};

// Built on first use, so Add works even during static initialisation.
std::vector<Module>& Modules() {
  static std::vector<Module> modules;
  return modules;
}

// Registry key marking a State that has been filled.
char kRegisteredKey;

}  // namespace

// Duplicates are judged by function, not name: after Add("core", f), Add("net", f) adds no entry,
// so "net" is not recorded for Has.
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

void Bindings::RegisterAll(State& state) {
  lua_State* L = detail::CheckOpen(state);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kRegisteredKey);
  const bool done = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  if (done) return;
  lua_pushboolean(L, 1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kRegisteredKey);
  detail::SurfaceRecords& surface = detail::Data(L).surface;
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
