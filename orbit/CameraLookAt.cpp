/*
 * Aims the object anew each frame and leaves it alone without a target.
 */
#include "orbit/CameraLookAt.h"

#include "engine/object/Transform.h"

namespace vantaro {

void CameraLookAt::Update() {
  if (engine::Transform* target = lookobj.get()) transform()->LookAt(target);
}

}  // namespace vantaro
