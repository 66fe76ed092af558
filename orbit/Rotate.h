#pragma once
// Rotate: spins its object about y by 100 degrees per second from the Euler angles it had at
// start.
#include "engine/json/Fields.h"
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"

namespace vantaro {

class Rotate : public engine::MonoBehaviour {
 public:
  static constexpr float kDegreesPerSecond = 100.0f;
  static void DeclareFields(engine::FieldList<Rotate>& f) { f("angle", &Rotate::angle); }
  engine::Vector3 angle;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace vantaro
