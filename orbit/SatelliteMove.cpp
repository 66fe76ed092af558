/*
 * Moves a satellite along an arc by rotating its local position a little each frame. MoveTo works
 * out the axis, angle and rate, Update applies them while time remains, and SpeedUp applies a
 * larger turn at once.
 */
#include "orbit/SatelliteMove.h"

#include <cmath>
#include <stdexcept>

#include "engine/loop/Time.h"
#include "engine/math/Quaternion.h"

namespace vantaro {

namespace {

using engine::Vector3;

// The axis of the arc from `from` to `to`. Opposite points have no single great circle: any axis
// at right angles to both serves, so the satellite still flies half way round.
Vector3 ArcAxis(const Vector3& from, const Vector3& to, float angle) {
  const Vector3 axis = Vector3::Cross(from, to);
  // The cross product is nearly zero for equal as well as opposite directions, and the angle tells
  // them apart.
  if (axis.sqrMagnitude() > 1e-12f * from.sqrMagnitude() * to.sqrMagnitude() || angle < 90.0f) return axis;
  Vector3 perpendicular = Vector3::Cross(from, Vector3::up());
  // A start along the up axis gives zero here too, so right is used: (0,5,0) then yields (0,0,-5).
  if (perpendicular.sqrMagnitude() < 1e-12f * from.sqrMagnitude()) perpendicular = Vector3::Cross(from, Vector3::right());
  return perpendicular;
}

}  // namespace

void SatelliteMove::DeclareFields(engine::FieldList<SatelliteMove>& f) {
  f("sateTrans", &SatelliteMove::sateTrans)("rotateObj", &SatelliteMove::rotateObj);
}

engine::Transform& SatelliteMove::Satellite() const {
  engine::Transform* satellite = sateTrans.get();
  if (satellite == nullptr) throw std::runtime_error("SatelliteMove: sateTrans is not set");
  return *satellite;
}

// Rotates about the parent's origin, so the distance from it stays that of the start.
void SatelliteMove::Turn(float degrees) {
  engine::Transform& satellite = Satellite();
  satellite.SetLocalPosition(engine::Quaternion::AngleAxis(degrees, normal) * satellite.localPosition());
}

void SatelliteMove::MoveTo(const engine::Vector3& targetLocalPos, float time, engine::Transform* obj) {
  // Resolved first, so a missing satellite throws before the state of a running flight is touched.
  engine::Transform& satellite = Satellite();
  rotateObj = engine::Ref<engine::Transform>(obj);
  target = targetLocalPos;
  moveTime = time;
  const Vector3 from = satellite.localPosition();
  angle = Vector3::Angle(from, target);
  normal = ArcAxis(from, target, angle);
  timeCount = 0.0f;
  if (time != 0.0f) {
    perAngle = angle / time;
  } else {
    satellite.SetLocalPosition(target);
  }
  isMove = true;
}

void SatelliteMove::Update() {
  if (!isMove) return;
  const float deltaTime = engine::Time::deltaTime();
  timeCount += deltaTime;
  if (engine::Transform* frame = rotateObj.get()) transform()->SetRotation(frame->rotation());
  // The frame that reaches the move time does not turn: with moveTime 1 and 0.3 s frames, turns
  // happen at 0.3, 0.6 and 0.9.
  if (timeCount < moveTime) Turn(perAngle * deltaTime);
}

void SatelliteMove::SpeedUp(float speedUpTime) {
  if (speedUpTime == -1.0f) {
    // A zero move time keeps Update from turning further, while isMove stays set so the frame's
    // rotation is still copied.
    moveTime = 0.0f;
    Satellite().SetLocalPosition(target);
    return;
  }
  // For a 90 degree arc over 10 s, a value of 4 turns 36 degrees now and leaves 54 for the
  // remaining 6 s.
  moveTime -= speedUpTime;
  Turn(perAngle * speedUpTime);
}

void SatelliteMove::Stop() {
  isMove = false;
  transform()->SetRotation(engine::Quaternion::identity());
}

}  // namespace vantaro
