/*
 * Exposes the particle start colour as a named field and adds the effect component types to the
 * registry.
 */
#include "engine/effects/Effects.h"

#include "engine/effects/ParticleSystem.h"
#include "engine/effects/PostProcessVolume.h"
#include "engine/effects/UIMirror.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void ParticleSystem::DeclareFields(FieldList<ParticleSystem>& f) {
  // The colour sits inside the main module, so the field goes through accessors.
  f("startColor", &ParticleSystem::startColor, &ParticleSystem::SetStartColor);
}

void RegisterEffectComponents() {
  ComponentRegistry::Register<ParticleSystem>();
  ComponentRegistry::Register<PostProcessVolume>();
  ComponentRegistry::Register<UIMirror>();
}

}  // namespace engine
