#pragma once
// The engine's script interface and its install function.
namespace script {
class State;
}

namespace engine {

// Binds the engine's classes: value types, objects, assets, web requests, coroutines, audio,
// random values, rendering, physics, tweens, UI, list view, lines, input, animation, carousel,
// effects, Time and Debug.
void RegisterEngineLua(script::State& state);
// Registers the engine's component types and adds RegisterEngineLua to script::Bindings as the
// module "engine". Every other module's install calls it first, so the engine's classes are bound
// before the classes that derive from them. Calling it again does nothing.
void InstallEngine();

}  // namespace engine
