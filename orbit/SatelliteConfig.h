#pragma once
// The flat description of a satellite model: one PartConfig per part, with the placement the
// part takes in the assembled model, and the scale of the whole.
#include <cstdint>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace vantaro {

struct PartConfig {
  int32_t id = 0;
  engine::Vector3 pos;
  engine::Quaternion rotate;
  engine::Vector3 scale;

  static void DeclareFields(engine::FieldList<PartConfig>& f) {
    f("id", &PartConfig::id)("pos", &PartConfig::pos)("rotate", &PartConfig::rotate)("scale", &PartConfig::scale);
  }
};

struct SatelliteConfig {
  std::vector<PartConfig> partConfigs;
  float rootScale = 0.0f;

  static void DeclareFields(engine::FieldList<SatelliteConfig>& f) {
    f("partConfigs", &SatelliteConfig::partConfigs)("rootScale", &SatelliteConfig::rootScale);
  }
};

}  // namespace vantaro
