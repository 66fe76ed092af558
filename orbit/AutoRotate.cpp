/*
 * Scales the turn by the frame time, so its speed does not depend on the frame rate.
 */
#include "orbit/AutoRotate.h"

#include "engine/loop/Time.h"
#include "engine/object/Transform.h"

namespace vantaro {

void AutoRotate::Update() {
  transform()->Rotate(engine::Vector3::up(), kDegreesPerSecond * engine::Time::deltaTime(), engine::Space::Self);
}

}  // namespace vantaro
