#pragma once

namespace engine {

// Registers the effect components by name (ParticleSystem, PostProcessVolume, UIMirror).
void RegisterEffectComponents();

}  // namespace engine
