#pragma once
// The widgets' script interface.
namespace script {
class State;
}

namespace vantaro {

void RegisterWidgetsLua(script::State& state);
// Registers the widget components by name (scene files, AddComponent by name).
void RegisterWidgetsComponents();

}  // namespace vantaro
