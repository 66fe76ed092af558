/*
 * Turns its object toward the main camera on each update, and leaves it alone while there is none.
 */
#include "orbit/LookAtCamera.h"

#include "engine/object/Transform.h"
#include "engine/render/Camera.h"

namespace vantaro {

void LookAtCamera::Update() {
  if (engine::Camera* camera = engine::Camera::main()) transform()->LookAt(camera->transform());
}

}  // namespace vantaro
