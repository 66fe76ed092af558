#pragma once
namespace script {
class State;
}

namespace vantaro {

// The widgets' script classes.
void RegisterWidgetsLua(script::State& state);
// The module's install function: installs the utility library (and the core), registers its
// component types and adds RegisterWidgetsLua to script::Bindings as "widgets". Calling it again
// does nothing.
void InstallWidgets();
// The widgets' component types, by name for scene files.
void RegisterWidgetComponents();

}  // namespace vantaro
