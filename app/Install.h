#pragma once
// Installs every module of the manifest (their component types and script interfaces) and wires
// them together: the script environment's setup, start-up hooks, the restart.
namespace vantaro::app {

void InstallModules();

}  // namespace vantaro::app
