#pragma once
namespace script {
class State;
}

namespace vantaro {

// The widgets' script classes.
void RegisterWidgetsLua(script::State& state);
// The widgets' component types, by name for scene files.
void RegisterWidgetComponents();

}  // namespace vantaro
