#pragma once
// Starting the app on a packaged folder, shared by `vantaro run` and exec's App.Launch: the launch
// scene, and the in-process development server when no server is configured.
#include <memory>
#include <optional>
#include <string>

#include "app/Serve.h"

namespace vantaro::app {

// Loads the launch scene "login"; why it could not be loaded (with the loader's errors), or none.
std::optional<std::string> LoadLaunchScene();

// With no server configured for the launch component, the development server runs in-process on
// the packaged folder's "server" and the start screen's requests go there. Null when a server is
// configured, the scene has no start screen or there is no such folder (a warning then).
std::unique_ptr<DevServer> StartDevServerIfNeeded(const std::string& data);

}  // namespace vantaro::app
