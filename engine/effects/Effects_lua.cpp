// Script interface of the effect components: particle systems, post-processing volumes with their
// depth-of-field settings, and the UI mirror.
#include <memory>

#include "engine/effects/ParticleSystem.h"
#include "engine/effects/PostProcessVolume.h"
#include "engine/effects/UIMirror.h"
#include "script/Registrar.h"

namespace script::detail {

using engine::DepthOfField;
using engine::ParticleSystem;
using engine::PostProcessVolume;
using engine::VolumeProfile;

void RegisterEffects(State& s) {

  // The colour sits in the private main module, so it is bound through accessors. startColor()
  // returns a copy, and SetStartColor is what changes the particle system.
  Class<ParticleSystem>(s, "ParticleSystem")
      .Base<engine::Component>()
      .Property("startColor", &ParticleSystem::startColor, &ParticleSystem::SetStartColor);

  // An object made without further settings starts from the member defaults: active, focus
  // distance 10, aperture 5.6, focal length 50.
  Class<DepthOfField>(s, "DepthOfField")
      .Constructor(SharedCtor<DepthOfField>())
      .Field("active", &DepthOfField::active)
      .Field("focusDistance", &DepthOfField::focusDistance)
      .Field("aperture", &DepthOfField::aperture)
      .Field("focalLength", &DepthOfField::focalLength);
  // A new profile has a null depthOfField until one is assigned. The member is a shared pointer,
  // so two profiles can hold the same settings and both see a change to them.
  Class<VolumeProfile>(s, "VolumeProfile")
      .Constructor(SharedCtor<VolumeProfile>())
      .Field("depthOfField", &VolumeProfile::depthOfField);
  Class<PostProcessVolume>(s, "PostProcessVolume")
      .Base<engine::Component>()
      .Field("isGlobal", &PostProcessVolume::isGlobal)
      .Field("weight", &PostProcessVolume::weight)
      .Field("profile", &PostProcessVolume::profile);

  Class<engine::UIMirror>(s, "UIMirror").Base<engine::Component>().Field("horizontal", &engine::UIMirror::horizontal);
}

}  // namespace script::detail
