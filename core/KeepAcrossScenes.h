#pragma once
// Marker component: its scene object survives scene loads.
#include "engine/object/MonoBehaviour.h"

namespace vantaro {

class KeepAcrossScenes : public engine::MonoBehaviour {
 public:
  void Awake() override;
};

}  // namespace vantaro
