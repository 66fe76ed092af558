#pragma once
// AutoRotate: turns its object about its own up axis by 0.1 degree per second.
#include "engine/object/MonoBehaviour.h"

namespace vantaro {

class AutoRotate : public engine::MonoBehaviour {
 public:
  static constexpr float kDegreesPerSecond = 0.1f;

 protected:
  void Update() override;
};

}  // namespace vantaro
