#pragma once
// The demo's start component: reads the channel configuration, loads the bundle manifest and the
// scripts, starts the script environment and removes itself. (It enters the app on the short road,
// without splash, copy or update.)
#include <string>

#include "engine/object/MonoBehaviour.h"

namespace vantaro::app {

class DemoStart : public engine::MonoBehaviour {
 public:
  void Start() override;
};

// How the app's start went; `vantaro run` stops and names the cause when it failed.
struct StartOutcome {
  enum class State { Pending, Started, Failed };
  State state = State::Pending;
  std::string cause;  // one line: what failed and why
};
StartOutcome& startOutcome();

void RegisterAppComponents();

}  // namespace vantaro::app
