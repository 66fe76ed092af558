#pragma once
// The demo's start component: reads the channel configuration, loads the bundle manifest and the
// scripts, starts the script environment and removes itself. (It enters the app on the short road,
// without splash, copy or update.)
#include "engine/object/MonoBehaviour.h"

namespace vantaro::app {

class DemoStart : public engine::MonoBehaviour {
 public:
  void Start() override;
};

void RegisterAppComponents();

}  // namespace vantaro::app
