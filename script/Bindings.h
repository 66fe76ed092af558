#pragma once
// The list of script-interface registrations, so the program and `vantaro exec` bind everything
// with one call.
//
// Each module (the engine included) has one register_lua.cpp with a
// `void Register<Module>Lua(script::State&)` that declares its classes, and an install function
// that adds it here (after installing the modules it builds on, the engine first):
//
//   engine::InstallEngine();                 // Add("engine", &engine::RegisterEngineLua)
//   vantaro::InstallCore();                  // Add("core", &vantaro::RegisterCoreLua)
//   ...
//   script::Bindings::RegisterAll(state);    // every module in the order added
//
// Explicit calls rather than self-registering static objects: a static library's object file that
// nothing references is left out of the link, and its registration with it.
#include <string_view>

namespace script {

class State;

using RegisterFunction = void (*)(State& state);

class Bindings {
 public:
  // Adds a module's registration function; adding the same function again does nothing.
  static void Add(std::string_view module, RegisterFunction function);
  // Binds every added module, in the order added. A State is filled once; further calls for the
  // same State do nothing.
  static void RegisterAll(State& state);
  // Whether a module of that name has been added.
  static bool Has(std::string_view module);
};

}  // namespace script
