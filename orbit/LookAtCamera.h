#pragma once
// LookAtCamera: keeps its object looking at the main camera (billboards).
#include "engine/object/MonoBehaviour.h"

namespace vantaro {

class LookAtCamera : public engine::MonoBehaviour {
 protected:
  void Update() override;
};

}  // namespace vantaro
