#pragma once
// SatelliteMove: flies a satellite (`sateTrans`, by its local position) along the great-circle arc
// to a target position in a given time, turning at a constant rate. While it moves, this object
// copies the world rotation of `rotateObj` (the frame the arc is drawn in); it keeps doing so after
// the move time until Stop. At the end the satellite stays where the steps brought it: it is not
// snapped onto the target.
#include "engine/json/Fields.h"
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

namespace vantaro {

class SatelliteMove : public engine::MonoBehaviour {
 public:
  static void DeclareFields(engine::FieldList<SatelliteMove>& f);

  engine::Ref<engine::Transform> sateTrans;
  engine::Ref<engine::Transform> rotateObj;
  engine::Vector3 target;
  float moveTime = 0.0f;
  bool isMove = false;
  engine::Vector3 normal;  // the axis the satellite turns about
  float angle = 0.0f;      // degrees of the arc
  float perAngle = 0.0f;   // degrees per second
  float timeCount = 0.0f;  // seconds since MoveTo

  // Flies to `targetLocalPos` in `time` seconds (at once when time is 0). Throws
  // std::runtime_error when `sateTrans` is not set.
  void MoveTo(const engine::Vector3& targetLocalPos, float time, engine::Transform* obj);
  // -1: puts the satellite on the target and ends the arc; otherwise flies `speedUpTime` seconds'
  // worth of the arc at once and shortens the move time by as much.
  void SpeedUp(float speedUpTime);
  void Stop();

 protected:
  void Update() override;

 private:
  engine::Transform& Satellite() const;
  void Turn(float degrees);
};

}  // namespace vantaro
