#pragma once
// SatelliteTrackFree: a user's satellite on an idealised circular path around the 3D Earth, either
// a free flight on a great circle through a start point with a heading, or a transfer along the
// great circle to a target, arriving at a given clock time. Motion follows the clock in whole
// seconds (Tools::GetTimeSpNow), so the satellite is where it belongs even after the app was
// closed. Positions are local to `sate`'s parent, which follows the Earth's rotation; one scene
// unit is 1000 km.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/lines/Polyline.h"
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "orbit/IconMirror.h"

namespace engine {
class Camera;
class RectTransform;
class Transform;
}  // namespace engine

namespace vantaro {

class SatelliteTrackFree : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "SatelliteTrackFree"; }

  engine::Ref<engine::Transform> sate;
  engine::Ref<engine::Transform> sateModel;
  bool isPause = true;
  int32_t type = 0;  // 0 staying, 1 free flight, 2 transfer
  float perAngle = 0;  // degrees per second
  float earthPerimeter = 40000;  // km
  engine::Vector3 right_axis;
  engine::Vector3 startPos, targetPos;
  int64_t startTime = 0, arriveTime = 0, lastTime = 0;
  float moveTime = 0;
  float updateTime = 0.2f, tempTime = 0;
  engine::Vector3 centerPos;
  engine::Ref<engine::Transform> centerObj;
  int32_t num = 360;
  std::shared_ptr<engine::Polyline> line;
  bool isDrawing = false;
  IconMirrors iconFlip;
  engine::Ref<engine::Camera> worldCam;

  void Stay();
  void Init(const engine::Vector3& _centerPos, const engine::Vector3& _startPos, float rotationX, int64_t _startTime,
            engine::Camera* cam, float _speed);
  void MoveTo(const engine::Vector3& _centerPos, const engine::Vector3& _startPos, const engine::Vector3& _targetPos,
              int64_t _arriveTime, engine::Camera* cam, float _speed);
  void SetCenterIsRotating(engine::Transform* _center) { centerObj = _center; }
  void SetUpdateTime(float _updateTime) { updateTime = _updateTime; }
  engine::Vector3 GetCurPos() const;
  engine::Vector3 GetCurMoveToPos() const;
  void SpeedUp(float speedUpTime);
  // Also sets perAngle from `speed` (km/s).
  float GetMoveTime(const engine::Vector3& startPos, const engine::Vector3& endPos, float speed);
  void SetPause(bool _isPause) { isPause = _isPause; }
  void SetDrawing(bool isShow);
  void SetIconRect(engine::RectTransform* _iconRect);
  void RemoveIconRect(engine::RectTransform* _iconRect);

  // The path's points (num + 1) and colours, redrawn in world space.
  void AddPoints();

  void Update() override;
  void OnDestroy() override;

 private:
  engine::Transform* RequireSate() const;
  void SetUpLine(engine::Camera* camera, bool drawing);
  // Turns the model to look along `forward` with `up`, both in the frame of sate's parent.
  void FaceModel(const engine::Vector3& forward, const engine::Vector3& up);
};

}  // namespace vantaro
