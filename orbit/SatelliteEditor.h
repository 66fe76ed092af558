#pragma once
// SatelliteEditor: the component that holds one node of a satellite while it is composed, with
// references to the editors of its children, its root and the node it depends on.
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "orbit/SatelliteUnit.h"

namespace vantaro {

class SatelliteEditor;

// A side of this node locked by another node's editor.
struct LockDirObjs {
  engine::Ref<SatelliteEditor> satellite;
  Direction direction = Direction::Forward;

  static void DeclareFields(engine::FieldList<LockDirObjs>& f);
};

class SatelliteEditor : public engine::MonoBehaviour {
 public:
  static void DeclareFields(engine::FieldList<SatelliteEditor>& f);

  SatelliteUnit satelliteUnit;
  std::vector<engine::Ref<SatelliteEditor>> satellites;
  engine::Ref<SatelliteEditor> root;
  engine::Ref<SatelliteEditor> depend;
  Direction direction = Direction::Forward;
  bool isSameDepth = false;
  std::vector<LockDirObjs> lockDirObjs;
  engine::Vector3 angleOffSet;
  bool isOverrideScale = false;
  engine::Vector3 overrideScale;
};

}  // namespace vantaro
