#pragma once
// Wires the app's modules together: component types by name, script interfaces, start-up hooks.
namespace vantaro::app {

void InstallModules();

}  // namespace vantaro::app
