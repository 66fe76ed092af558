/*
 * Moves a satellite around a circle by rotating its position about one axis, right_axis, at
 * perAngle degrees per second, and draws the path it follows. Init and MoveTo set the axis, the
 * speed and the reference times and then build the line. Update afterwards turns the position by
 * the clock time since lastTime, and AddPoints rebuilds the line from the same axis and target.
 * type decides the shape of the path and whether there is an arrival, while isPause both stops the
 * motion and makes the next AddPoints hide the path.
 */
#include "orbit/SatelliteTrackFree.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/loop/Time.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LayerMask.h"
#include "engine/ui/RectTransform.h"
#include "tools/Tools.h"

namespace vantaro {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kEarthRadius = 6.371f;  // scene units
constexpr int kRiseDegrees = 25;        // the transfer path climbs from the ground over these
constexpr float kLitAllowanceDegrees = 1e-3f;

}  // namespace

// Called first by the methods that place the satellite, so a missing sate throws before they
// change a field. Update, FaceModel and AddPoints test for null themselves.
engine::Transform* SatelliteTrackFree::RequireSate() const {
  engine::Transform* s = sate.get();
  if (s == nullptr) throw std::invalid_argument("SatelliteTrackFree: sate is missing");
  return s;
}

void SatelliteTrackFree::Init(const Vector3& _centerPos, const Vector3& _startPos, float rotationX, int64_t _startTime,
                              engine::Camera* cam, float _speed) {
  engine::Transform* s = RequireSate();
  // Equal start and target mark a free flight for AddPoints, which then lights the whole path
  // instead of measuring a distance to go.
  startPos = targetPos = _startPos;
  startTime = _startTime;
  worldCam = cam;
  // Speed over circumference times 360 gives degrees per second: 10 km/s over 40000 km is 0.09, a
  // full circle in 4000 seconds.
  perAngle = _speed / earthPerimeter * 360.0f;
  centerPos = _centerPos;
  moveTime = 0;
  lastTime = Tools::GetTimeSpNow();
  // The cross product reduces to startPos x up, an axis at right angles to startPos. Turning it
  // about startPos by rotationX changes the heading and keeps that right angle.
  right_axis = Quaternion::AngleAxis(rotationX, startPos) * Vector3::Cross(startPos, startPos + Vector3::up());
  s->SetLocalPosition(GetCurPos());
  // isPause and type must be set before SetUpLine: its AddPoints call switches drawing off when
  // paused and shapes the points by type.
  isPause = false;
  type = 1;
  SetUpLine(cam, true);
}

Vector3 SatelliteTrackFree::GetCurPos() const {
  const auto elapsed = static_cast<float>(Tools::GetTimeSpNow() - startTime);
  return Quaternion::AngleAxis(perAngle * elapsed, right_axis) * startPos;
}

float SatelliteTrackFree::GetMoveTime(const Vector3& from, const Vector3& to, float speed) {
  perAngle = speed / earthPerimeter * 360.0f;
  return Vector3::Angle(from, to) / perAngle;
}

void SatelliteTrackFree::MoveTo(const Vector3& _centerPos, const Vector3& _startPos, const Vector3& _targetPos,
                                int64_t _arriveTime, engine::Camera* cam, float _speed) {
  engine::Transform* s = RequireSate();
  startPos = _startPos;
  targetPos = _targetPos;
  arriveTime = _arriveTime;
  worldCam = cam;
  centerPos = _centerPos;
  // GetMoveTime also sets perAngle, which GetCurMoveToPos needs below, together with targetPos,
  // arriveTime and right_axis.
  moveTime = GetMoveTime(s->localPosition(), targetPos, _speed);
  lastTime = Tools::GetTimeSpNow();
  right_axis = Vector3::Cross(startPos, targetPos).normalized();
  tempTime = 0;
  s->SetLocalPosition(lastTime < arriveTime ? GetCurMoveToPos() : targetPos);
  isPause = false;
  type = 2;
  SetUpLine(cam, true);
}

Vector3 SatelliteTrackFree::GetCurMoveToPos() const {
  const auto late = static_cast<float>(Tools::GetTimeSpNow() - arriveTime);
  return Quaternion::AngleAxis(perAngle * late, right_axis) * targetPos;
}

void SatelliteTrackFree::Stay() {
  engine::Transform* s = RequireSate();
  const Vector3 p = s->localPosition();
  FaceModel(Quaternion::AngleAxis(90.0f, Vector3::Cross(p, p + Vector3::up())) * p.normalized(), p.normalized());
  isPause = true;
  type = 0;
}

void SatelliteTrackFree::SpeedUp(float speedUpTime) {
  engine::Transform* s = RequireSate();
  if (type == 2) {
    // A transfer keeps to the clock: from its last step there are arriveTime - lastTime seconds to
    // fly. A speed-up brings the arrival that much closer (rounded up to the clock's whole seconds,
    // so the satellite never passes the target); by all of it or more, it arrives now.
    const double left = static_cast<double>(arriveTime - lastTime);
    if (speedUpTime == -1.0f || static_cast<double>(speedUpTime) >= left) {
      if (speedUpTime != -1.0f) moveTime -= speedUpTime;
      // With arriveTime no later than lastTime, Update stays on its arrival branch if the pause is
      // lifted afterwards.
      arriveTime = std::min(arriveTime, lastTime);
      s->SetLocalPosition(targetPos);
      isPause = true;
      return;
    }
    // With 100 seconds left, a speed-up of 30.5 takes 31 off the arrival time: 69 seconds remain
    // for 69.5 seconds of path, and Update closes the gap by setting targetPos.
    if (speedUpTime > 0) arriveTime -= static_cast<int64_t>(std::ceil(static_cast<double>(speedUpTime)));
  } else if (speedUpTime == -1.0f) {
    s->SetLocalPosition(targetPos);
    return;
  }
  moveTime -= speedUpTime;
  s->SetLocalPosition(Quaternion::AngleAxis(perAngle * speedUpTime, right_axis) * s->localPosition());
}

void SatelliteTrackFree::SetDrawing(bool isShow) {
  isDrawing = isShow;
  AddPoints();
}

void SatelliteTrackFree::SetIconRect(engine::RectTransform* _iconRect) { iconFlip.Add(_iconRect); }

void SatelliteTrackFree::RemoveIconRect(engine::RectTransform* _iconRect) { iconFlip.Remove(_iconRect); }

void SatelliteTrackFree::SetUpLine(engine::Camera* camera, bool drawing) {
  engine::Polyline::Destroy(line);
  std::vector<Vector3> points(static_cast<size_t>(std::max(0, num + 1)));
  line = std::make_shared<engine::Polyline>("SatelliteTrackFree", std::move(points), 3.0f,
                                            engine::LineType::Continuous);
  // An app that has not named the layer draws on the default one.
  line->layer = std::max(0, engine::LayerMask::NameToLayer("Track"));
  line->Draw3DAuto();
  engine::Polyline::SetCamera3D(camera);
  isDrawing = drawing;
  AddPoints();
}

void SatelliteTrackFree::FaceModel(const Vector3& forward, const Vector3& up) {
  engine::Transform* model = sateModel.get();
  engine::Transform* s = sate.get();
  if (model == nullptr || s == nullptr) return;
  const Quaternion frame = s->parent() != nullptr ? s->parent()->rotation() : Quaternion::identity();
  model->SetRotation(frame * Quaternion::LookRotation(forward, up));
}

void SatelliteTrackFree::Update() {
  engine::Transform* s = sate.get();
  if (!isPause && s != nullptr) {
    tempTime += engine::Time::deltaTime();
    if (tempTime >= updateTime) {
      const int64_t now = Tools::GetTimeSpNow();
      // Arrival ends a transfer for good, also after a speed-up used up its whole move.
      if (type == 2 && now >= arriveTime) {
        s->SetLocalPosition(targetPos);
        isPause = true;
      } else {
        const std::optional<float> before = IconMirrors::ScreenX(s, worldCam.get());
        // lastTime does not advance during a pause, so the first step afterwards covers the whole
        // gap: 60 seconds at 0.09 degrees turn the satellite by 5.4 degrees at once.
        const Vector3 p = Quaternion::AngleAxis(perAngle * static_cast<float>(now - lastTime), right_axis) *
                          s->localPosition();
        s->SetLocalPosition(p);
        FaceModel(Quaternion::AngleAxis(90.0f, right_axis) * p, p.normalized());
        const std::optional<float> after = IconMirrors::ScreenX(s, worldCam.get());
        if (before && after) iconFlip.Face(*after > *before);
        lastTime = now;
      }
      tempTime = 0;
    }
  }
  // Runs after the move, so the frame in which a transfer arrives already sees isPause set and
  // hides the path.
  if (isDrawing) AddPoints();
  if (engine::Transform* centre = centerObj.get()) transform()->SetRotation(centre->rotation());
}

void SatelliteTrackFree::AddPoints() {
  engine::Transform* s = sate.get();
  const float yaw = s != nullptr && s->parent() != nullptr ? s->parent()->eulerAngles().y : 0.0f;
  const Quaternion turn = Quaternion::AngleAxis(yaw, Vector3::up());
  const Vector3 to = turn * targetPos;
  const Vector3 axis = turn * right_axis;

  // The number of visible segments, counted from the target backwards. Point index lies index
  // degrees behind the target, so a satellite 30 degrees away lights segments 0 to 29, the stretch
  // still to fly.
  int lit = 0;
  if (isPause) {
    isDrawing = false;
  } else if (startPos == targetPos) {
    lit = num;
  } else if (s != nullptr) {
    // Positions go through the Earth's turn in single precision, so a whole number of degrees can
    // come out a little short (29.99999 for 30); a small allowance keeps it whole before truncating.
    lit = static_cast<int>(Vector3::Angle(s->position(), to) + kLitAllowanceDegrees);
  }
  if (!line) return;
  std::vector<engine::Color> colors(static_cast<size_t>(std::max(0, num)));
  for (int i = 0; i < num; ++i)
    colors[static_cast<size_t>(i)] = i < lit && isDrawing ? engine::Color(1, 1, 1, 0.8f) : engine::Color(1, 1, 1, 0);
  if (static_cast<int>(colors.size()) == line->GetSegmentNumber()) line->SetColors(colors);

  std::vector<Vector3>& points = line->points3D();
  const int rise = num > kRiseDegrees ? kRiseDegrees : num;
  const Vector3 ground = to.normalized() * kEarthRadius;
  for (int index = 0; index <= num && index < static_cast<int>(points.size()); ++index) {
    Vector3 base;
    if (type == 1) {
      base = to;
    } else if (type == 2) {
      // The radius grows from the ground at index 0 to the target's own at index rise: for a
      // target at 7.371, index 5 of 25 lies at 6.571. Testing rise > 0 avoids dividing by zero
      // when num is 0.
      base = index <= rise && rise > 0 ? ground + (to - ground) * (static_cast<float>(index) / static_cast<float>(rise))
                                       : to;
    } else {
      points[static_cast<size_t>(index)] = Vector3();
      continue;
    }
    points[static_cast<size_t>(index)] = Quaternion::AngleAxis(-static_cast<float>(index), axis) * base;
  }
}

void SatelliteTrackFree::OnDestroy() { engine::Polyline::Destroy(line); }

}  // namespace vantaro
