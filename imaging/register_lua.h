#pragma once
// The script interface of the maps and image processing.
namespace script {
class State;
}

namespace vantaro {

void RegisterImagingLua(script::State& state);

}  // namespace vantaro
