#pragma once
// SatelliteObject: marks a satellite model and names its animation controller for the energy
// animation.
#include "engine/animation/Animator.h"
#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace vantaro {

class SatelliteObject : public engine::MonoBehaviour {
 public:
  static void DeclareFields(engine::FieldList<SatelliteObject>& f) {
    f("energyAnimator", &SatelliteObject::energyAnimator);
  }

  engine::Ref<engine::Animator> energyAnimator;
};

}  // namespace vantaro
