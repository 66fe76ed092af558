#pragma once
// MyExitCallback: the listener of the Xiaomi exit flow. Code 10001 (the user confirmed) quits the
// app; any other code leaves it running. Handed to the main thread when the SDK answers elsewhere.
#include <cstdint>

#include "engine/platformsvc/MiGameSdk.h"

namespace vantaro {

class MyExitCallback : public engine::platformsvc::MiExitListener {
 public:
  static constexpr int32_t kExitConfirmed = 10001;

  // From the SDK on any thread; the decision runs on the main thread.
  void OnExit(int32_t code) override;
};

}  // namespace vantaro
