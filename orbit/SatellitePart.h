#pragma once
// SatellitePart: marks one part of a satellite model with its id and the placement it takes in
// the assembled model.
#include <cstdint>

#include "engine/json/Fields.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"

namespace vantaro {

class SatellitePart : public engine::MonoBehaviour {
 public:
  static void DeclareFields(engine::FieldList<SatellitePart>& f) {
    f("partId", &SatellitePart::partId)("targetPos", &SatellitePart::targetPos)(
        "targetRotation", &SatellitePart::targetRotation);
  }

  int32_t partId = 0;
  engine::Vector3 targetPos;
  engine::Quaternion targetRotation;
};

}  // namespace vantaro
