#pragma once
// The script interface of the platform services bridge.
namespace script {
class State;
}

namespace vantaro {

void RegisterPlatformLua(script::State& state);
// The module's install function: installs the core and adds RegisterPlatformLua to script::Bindings
// as "platform". Calling it again does nothing.
void InstallPlatform();

}  // namespace vantaro
