#include "orbit/Rotate.h"

#include "engine/loop/Time.h"
#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"

namespace vantaro {

void Rotate::Start() { angle = transform()->eulerAngles(); }

void Rotate::Update() {
  // Kept within a turn, so hours of spinning lose no precision.
  angle.y = engine::Mathf::Repeat(angle.y + kDegreesPerSecond * engine::Time::deltaTime(), 360.0f);
  transform()->SetEulerAngles(angle);
}

}  // namespace vantaro
