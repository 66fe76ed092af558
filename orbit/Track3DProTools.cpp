/*
 * Flies a satellite along longitude and latitude samples on a sphere around the Earth object.
 * InitFree and MoveTo start a flight: they set its times, build a line, fill it from `points` and
 * jump the satellite to its place. Update then adds up flight time and, once per updateTime,
 * glides the satellite and refills the line. In a free orbit the samples are recomputed and the
 * satellite takes sample 0; in a transfer the samples stay and flight time picks one. Flight time
 * must be set before samples are made or picked, and the line must exist before it is filled.
 */
#include "orbit/Track3DProTools.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LayerMask.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TransformTweens.h"
#include "orbit/OrbitTools.h"
#include "tools/Tools.h"

namespace vantaro {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

int FloorToInt(float seconds) { return static_cast<int>(std::floor(seconds)); }

}  // namespace

Vector3 Track3DProTools::Place(const Vector2& lonLat) {
  return OrbitTools::GetLocalDirByLonLat(lonLat).normalized() * kOrbitRadius;
}

void Track3DProTools::LogNoPath(const Vector2& from, const Vector2& to) {
  engine::Log::Info(std::string(kNoPathLog) + from.ToString() + "*" + to.ToString());
}

void Track3DProTools::BeginFlight(int64_t _startTime, int64_t _stopTime, engine::Camera* _camera,
                                  std::function<void()> _callBack) {
  const int64_t now = Tools::GetTimeSpNow();
  // A stop time of 0 or less means no end. With start 1000 and stop 1600, a call at 1300 starts
  // running at 300 s, while one at 2000 starts paused at 600 s, the full length of the flight.
  const bool ended = _stopTime > 0 && _stopTime < now;
  isPause = ended;
  startTime = _startTime;
  stopTime = _stopTime;
  worldCam = _camera;
  callBack = std::move(_callBack);
  curTime = static_cast<float>(ended ? stopTime - startTime : now - startTime);
}

void Track3DProTools::MakeLine(int capacity, bool _isDrawing) {
  engine::Polyline::Destroy(line);
  line = std::make_shared<engine::Polyline>("Track3DPro", std::vector<Vector3>(static_cast<size_t>(capacity)), 3.0f,
                                            engine::LineType::Continuous);
  // An app that has not named the layer draws on the default one.
  line->layer = std::max(0, engine::LayerMask::NameToLayer("Track"));
  isDrawing = _isDrawing;
}

void Track3DProTools::InitFree(const Vector2& _startLonlat, int64_t _startTime, int64_t _stopTime,
                               engine::Camera* _camera, std::function<void()> _callBack, bool _isDrawing) {
  type = 1;
  startLonLat = _startLonlat;
  BeginFlight(_startTime, _stopTime, _camera, std::move(_callBack));
  MakeLine(kFreeSpan / kFreeStep, _isDrawing);
  AddFreePoints();
  SetFreeSate(0, -1);
}

bool Track3DProTools::MoveTo(const Vector2& _startLonlat, const Vector2& _endLonlat, int64_t _startTime,
                             int64_t _stopTime, engine::Camera* _camera, std::function<void()> _callBack,
                             bool _isDrawing) {
  // The path is searched before any member changes, which is what keeps the previous flight intact
  // on failure.
  std::optional<std::vector<Vector2>> path = OrbitTools::GetChangeTrackPosList(_startLonlat, _endLonlat, kTransferLimit, 1);
  if (!path || path->empty()) {
    LogNoPath(_startLonlat, _endLonlat);
    return false;
  }
  type = 2;
  BeginFlight(_startTime, _stopTime, _camera, std::move(_callBack));
  points = std::move(*path);
  const int count = static_cast<int>(points.size());
  MakeLine(count / kTransferLineStride + 1, _isDrawing);
  AddMoveToPoints();
  int index = FloorToInt(curTime);
  // A flight that ended after 1200 s on a path of 900 positions takes index 899; past the samples
  // SetFreeSate would return without placing the satellite.
  if (isPause) index = std::min(index, count - 1);  // ended: on the last position
  SetFreeSate(index, -1);
  return true;
}

float Track3DProTools::GetMoveTime(const Vector3& startPos, const Vector3& endPos) {
  const Vector2 from = OrbitTools::GetLonLatByPosition(startPos);
  const Vector2 to = OrbitTools::GetLonLatByPosition(endPos);
  const std::optional<std::vector<Vector2>> path = OrbitTools::GetChangeTrackPosList(from, to, kTransferLimit, 1);
  if (!path || path->empty()) {
    LogNoPath(from, to);
    return 0;
  }
  return static_cast<float>(path->size());
}

void Track3DProTools::AddFreePoints() {
  points = OrbitTools::GetTrackPosList(startLonLat, FloorToInt(curTime), kFreeSpan, kFreeStep);
  FillLine(1);
}

// The samples of a transfer stay the same, but the line is refilled at each step because its
// points carry the Earth's current yaw.
void Track3DProTools::AddMoveToPoints() { FillLine(kTransferLineStride); }

void Track3DProTools::FillLine(int stride) {
  if (!line) return;
  line->Draw3DAuto();
  engine::Polyline::SetCamera3D(worldCam.get());
  const int count = static_cast<int>(points.size());
  const int segments = stride == 1 ? count - 1 : count / stride;
  const std::vector<engine::Color> colors(static_cast<size_t>(std::max(0, segments)), engine::Color(1, 1, 1, 0));
  // One colour goes to each segment, so the colours are set only when the counts agree: 360
  // samples at stride 1 make 359.
  if (segments == line->GetSegmentNumber()) line->SetColors(colors);
  const float yaw = centerObj ? centerObj->eulerAngles().y : 0.0f;
  const Quaternion turn = Quaternion::AngleAxis(yaw, Vector3::up());
  std::vector<Vector3>& linePoints = line->points3D();
  for (size_t k = 0; k < linePoints.size(); ++k) {
    const size_t sample = k * static_cast<size_t>(stride);
    if (sample >= points.size()) break;
    linePoints[k] = turn * Place(points[sample]);
  }
}

void Track3DProTools::SetFreeSate(int index, float moveTime) {
  engine::Transform* s = sate.get();
  if (points.empty() || s == nullptr) return;
  index = std::max(index, 0);
  const int count = static_cast<int>(points.size());
  if (index >= count) {
    if (stopTime > 0 && Tools::GetTimeSpNow() >= stopTime && callBack) callBack();
    return;
  }
  const std::optional<float> x0 = IconMirrors::ScreenX(s, worldCam.get());
  const Vector3 target = Place(points[static_cast<size_t>(index)]);
  // Steps come every 0.2 s by default but transfer samples are a second apart, so several steps
  // share a target; the move already started for it is left to run.
  if (target != stepTargetPos) {
    stepTargetPos = target;
    if (moveTime == -1.0f) {
      // A tween still running would pull the satellite away from the place it is about to jump to.
      engine::Tweens::Kill(s);
      s->SetLocalPosition(target);
    } else {
      engine::DOLocalMove(s, target, moveTime);
    }
  }
  const std::optional<float> x1 = IconMirrors::ScreenX(s, worldCam.get());
  if (count > 1) {
    // The last sample has no successor, so it borrows the pair before it: of 900 samples, index
    // 899 uses 898 and 899. The pair runs in order of travel, so a quarter turn of `up` about its
    // normal points forward.
    const int first = index + 1 < count ? index : index - 1;
    const Vector3 d1 = OrbitTools::GetLocalDirByLonLat(points[static_cast<size_t>(first)]);
    const Vector3 d2 = OrbitTools::GetLocalDirByLonLat(points[static_cast<size_t>(first + 1)]);
    const Vector3 axis = Vector3::Cross(d1, d2).normalized();
    const Vector3 up = s->localPosition().normalized();
    if (engine::Transform* model = sateModel.get())
      model->SetLocalRotation(Quaternion::LookRotation(Quaternion::AngleAxis(90.0f, axis) * up, up));
  }
  if (x0 && x1) iconFlip.Face(*x0 < *x1);
}

void Track3DProTools::Update() {
  if (!isPause && type != 0) {
    const float dt = engine::Time::deltaTime();
    tempTime += dt;
    curTime += dt;
    if (tempTime >= updateTime) {
      if (type == 1) {
        // The glide goes to sample 0 of the list made at the previous step; the new list serves
        // the next one.
        SetFreeSate(0, 1.0f);
        AddFreePoints();
      } else {
        SetFreeSate(FloorToInt(curTime), 1.0f);
        AddMoveToPoints();
      }
      tempTime = 0;
    }
  }
  if (engine::Transform* centre = centerObj.get()) transform()->SetRotation(centre->rotation());
}

void Track3DProTools::OnDestroy() {
  if (engine::Transform* s = sate.get()) engine::Tweens::Kill(s);
  engine::Polyline::Destroy(line);
}

}  // namespace vantaro
