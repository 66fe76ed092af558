#pragma once
// SatelliteEditorNew: lists the parts of a satellite model (the flat description).
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "orbit/SatellitePart.h"

namespace vantaro {

class SatelliteEditorNew : public engine::MonoBehaviour {
 public:
  static void DeclareFields(engine::FieldList<SatelliteEditorNew>& f) {
    f("satelliteParts", &SatelliteEditorNew::satelliteParts);
  }

  std::vector<engine::Ref<SatellitePart>> satelliteParts;
};

}  // namespace vantaro
