#pragma once
// CameraLookAt: keeps its object looking at `lookobj`.
#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

namespace vantaro {

class CameraLookAt : public engine::MonoBehaviour {
 public:
  static void DeclareFields(engine::FieldList<CameraLookAt>& f) { f("lookobj", &CameraLookAt::lookobj); }
  engine::Ref<engine::Transform> lookobj;

 protected:
  void Update() override;
};

}  // namespace vantaro
