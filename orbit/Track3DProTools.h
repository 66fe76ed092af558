#pragma once
// Track3DProTools: the satellite flown along positions from the native orbit library, either a
// free orbit that started over a point at a given time (360 samples 14 s apart, recomputed from
// the flight time at every motion step) or a transfer path sampled once a second. The satellite
// sits on a sphere of kOrbitRadius scene units over the samples; flight time only grows while the
// component runs, so time spent paused is not counted. `points` is what the 2D map form draws.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/lines/Polyline.h"
#include "engine/math/Vector2.h"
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

class Track3DProTools : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "Track3DProTools"; }

  static constexpr float kOrbitRadius = 6.9289f;  // scene units (6928.9 km)
  static constexpr int32_t kFreeSpan = 5040;      // seconds of free orbit sampled
  static constexpr int32_t kFreeStep = 14;
  static constexpr int32_t kTransferLimit = 21600;  // at most six hours of transfer
  static constexpr int kTransferLineStride = 20;    // path positions per point of the 3D line
  static constexpr const char* kNoPathLog = "没有可以到达的轨道路径";

  engine::Ref<engine::Transform> sateModel;
  engine::Ref<engine::Transform> sate;
  int32_t type = 0;  // 1 free orbit, 2 transfer
  engine::Ref<engine::Transform> centerObj;
  bool isPause = true;
  float updateTime = 0.2f, tempTime = 0;
  std::shared_ptr<engine::Polyline> line;
  engine::Ref<engine::Camera> worldCam;
  int64_t startTime = 0, stopTime = 0;  // Unix seconds
  float curTime = 0;
  engine::Vector2 startLonLat;
  std::vector<engine::Vector2> points;
  bool isDrawing = false;
  IconMirrors iconFlip;
  engine::Vector3 stepTargetPos;
  std::function<void()> callBack;

  void Stay() {}
  void Init(const engine::Vector3&, const engine::Vector3&, float, int64_t, engine::Camera*, float) {}
  void InitFree(const engine::Vector2& _startLonlat, int64_t _startTime, int64_t _stopTime, engine::Camera* _camera,
                std::function<void()> _callBack, bool _isDrawing);
  // False (and the previous flight kept) when no transfer path exists.
  bool MoveTo(const engine::Vector2& _startLonlat, const engine::Vector2& _endLonlat, int64_t _startTime,
              int64_t _stopTime, engine::Camera* _camera, std::function<void()> _callBack, bool _isDrawing);
  void SetCenterIsRotating(engine::Transform* _center) { centerObj = _center; }
  void SetUpdateTime(float _updateTime) { updateTime = _updateTime; }
  // Seconds of transfer between two positions of the Earth's local frame; 0 when unreachable.
  float GetMoveTime(const engine::Vector3& startPos, const engine::Vector3& endPos);
  void SetPause(bool _isPause) { isPause = _isPause; }
  void SetDrawing(bool _isDrawing) { isDrawing = _isDrawing; }
  void SetIconRect(engine::RectTransform* _iconRect) { iconFlip.Add(_iconRect); }
  void RemoveIconRect(engine::RectTransform* _iconRect) { iconFlip.Remove(_iconRect); }

  // Where sample `lonLat` sits in the Earth's local frame.
  static engine::Vector3 Place(const engine::Vector2& lonLat);
  // Puts the satellite on sample `index`, over `moveTime` seconds (−1 jumps); past the samples,
  // tells callBack once stopTime has passed.
  void SetFreeSate(int index, float moveTime);
  void AddFreePoints();
  void AddMoveToPoints();

  void Update() override;
  void OnDestroy() override;

 private:
  // Flight start shared by both forms: pause state, times, camera, callback and flight time.
  void BeginFlight(int64_t _startTime, int64_t _stopTime, engine::Camera* _camera, std::function<void()> _callBack);
  void MakeLine(int capacity, bool _isDrawing);
  // Line points from every `stride`-th sample, turned with the Earth object.
  void FillLine(int stride);
  static void LogNoPath(const engine::Vector2& from, const engine::Vector2& to);
};

}  // namespace vantaro
