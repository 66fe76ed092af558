#pragma once
// The script interface of the maps and image processing.
namespace script {
class State;
}

namespace vantaro {

void RegisterImagingLua(script::State& state);
// The module's install function: installs the core, registers its component types and adds
// RegisterImagingLua to script::Bindings as "imaging". Calling it again does nothing.
void InstallImaging();

}  // namespace vantaro
