/*
 * Tracks a satellite from its orbital elements, draws its present orbit as an ellipse and finds
 * when it comes within range of a ground direction. Init, SetTime and the timed Update propagate
 * first and then go through Apply, which turns and moves the satellite, lets Analyse derive the
 * ellipse and AddPoints lay the line along it. Range questions end in IsInRange, which caches
 * answers by instant and direction; searches over time feed it with states propagated in batches.
 * Init must come before time setting and range questions.
 */
#include "orbit/Track3DTools.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <numbers>
#include <stdexcept>

#include "engine/json/Fields.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LayerMask.h"
#include "orbit/EarthRotation.h"
#include "orbit/Propagation.h"
#include "sgp4/SatelliteBatch.h"
#include "tools/Tools.h"

namespace vantaro {

using engine::DateTime;
using engine::TimeSpan;
using engine::Vector3;

void Track3DTools::DeclareFields(engine::FieldList<Track3DTools>& fl) {
  fl("satellite", &Track3DTools::satellite)("center", &Track3DTools::center)("num", &Track3DTools::num)(
      "updateTime", &Track3DTools::updateTime);
}

// Opacity climbs along the line from 0 to just under 0.2: with num = 100, segment 50 gets 0.1 and
// segment 99 gets 0.198. Hiding sets every opacity to 0.
std::vector<engine::Color> Track3DTools::RampColors(bool visible) const {
  std::vector<engine::Color> colors;
  if (num <= 0) return colors;
  colors.reserve(static_cast<size_t>(num));
  for (int i = 0; i < num; ++i)
    colors.emplace_back(1.0f, 1.0f, 1.0f, visible ? 0.2f * static_cast<float>(i) / static_cast<float>(num) : 0.0f);
  return colors;
}

sgp4::StateVector Track3DTools::Query(const sgp4::Satellite& sat, const DateTime& d) {
  ++propagations_;
  return PositionAt(sat, d);
}

// Instants already answered or already waiting are left out. An error is stored with its state,
// not raised, because the search may stop before it reaches that instant.
void Track3DTools::PropagateAhead(const std::vector<DateTime>& instants, Vector3 g) {
  if (!orbit) return;
  std::vector<double> minutes;
  std::vector<int64_t> keys;
  for (const DateTime& d : instants) {
    if (IsCached(d, g) || ahead_.count(d.Ticks())) continue;
    keys.push_back(d.Ticks());
    minutes.push_back(orbit->MinutesSinceEpoch(ToJulianDate(d)));
  }
  if (keys.empty()) return;
  std::vector<sgp4::StateVector> states(keys.size());
  std::vector<sgp4::Error> errors(keys.size());
  sgp4::SatelliteBatch::Propagate(*orbit, minutes, states, errors);
  for (size_t k = 0; k < keys.size(); ++k) ahead_[keys[k]] = {states[k], errors[k], minutes[k]};
}

// Blocks double up to 256, so a search that hits early wastes little and a long one runs in big
// batches. From index 0 they cover 0 to 7, 8 to 23, 24 to 55 and so on.
template <class F>
void Track3DTools::AheadFor(int index, int count, Vector3 g, int& blockEnd, int& block, F&& instantAt) {
  if (index < blockEnd) return;
  std::vector<DateTime> instants;
  for (int i = index; i < std::min(count, index + block); ++i) instants.push_back(instantAt(i));
  PropagateAhead(instants, g);
  blockEnd = index + block;
  block = std::min(block * 2, 256);
}

sgp4::StateVector Track3DTools::StateAt(const DateTime& d) {
  const auto it = ahead_.find(d.Ticks());
  if (it == ahead_.end()) return Query(*orbit, d);
  // A prepared state is used once and counts as one propagation, so the count matches that of
  // direct queries, failed ones included.
  ++propagations_;
  const AheadState a = it->second;
  ahead_.erase(it);
  // The error the propagator raises for that instant.
  if (a.error != sgp4::Error::None) throw sgp4::PropagationError(a.error, a.minutes);
  return a.state;
}

namespace {

// Empties the look-ahead when a search ends, however it ends.
template <class M>
struct ClearAtEnd {
  M& map;
  ~ClearAtEnd() { map.clear(); }
};

}  // namespace

engine::Transform* Track3DTools::RequireSatellite() const {
  engine::Transform* s = satellite.get();
  if (s == nullptr) throw std::logic_error("Track3DTools: no satellite object is set");
  return s;
}

void Track3DTools::Init(engine::GameObject* _center, const std::string& tleLine1, const std::string& tleLine2,
                        const std::string& tleLine3, int64_t _timeDiff, float range, engine::Camera* camera,
                        bool _isDraw) {
  if (_center == nullptr) throw std::invalid_argument("Track3DTools.Init: the centre object is missing");
  RequireSatellite();
  // Everything that can fail comes first, so a bad element set leaves the track as it was.
  sgp4::Satellite sat(ParseElementSet(tleLine1, tleLine2, tleLine3));
  const DateTime shown = Tools::GetDateTimeNow().AddSeconds(static_cast<double>(_timeDiff));
  const sgp4::StateVector state = Query(sat, shown);

  points.clear();
  points.shrink_to_fit();
  points.reserve(static_cast<size_t>(std::max(0, num + 1)));
  engine::Polyline::Destroy(line);
  const std::vector<engine::Color> colors = RampColors(true);
  isDraw = _isDraw;
  if (isDraw) {
    line = std::make_shared<engine::Polyline>("Track3D", std::move(points), 3.0f, engine::LineType::Continuous);
    points = {};
    // An app that has not named the layer draws the track on the default one.
    line->layer = std::max(0, engine::LayerMask::NameToLayer("Track"));
    if (static_cast<int>(colors.size()) == line->GetSegmentNumber()) line->SetColors(colors);
    line->Draw3DAuto();
    engine::Polyline::SetCamera3D(camera);
  }
  center = _center;
  inRangeDis = range;
  timeDiff = _timeDiff;
  orbit.emplace(std::move(sat));
  // The cached answers were computed for the previous orbit, range and centre.
  isInRangeCache.clear();
  CacheKeys.clear();
  isPause = false;
  inited_ = true;
  Apply(shown, state);
}

void Track3DTools::SetIsPause(bool _isPause) {
  isPause = _isPause;
  if (!isPause && inited_) SetTime(Tools::GetDateTimeNow());
}

void Track3DTools::SetTime(const DateTime& _dt) {
  if (!orbit) throw std::logic_error("Track3DTools.SetTime: Init has not been called");
  RequireSatellite();
  const DateTime shown = _dt.AddSeconds(static_cast<double>(timeDiff));
  const sgp4::StateVector state = Query(*orbit, shown);
  Apply(shown, state);
}

void Track3DTools::Apply(const DateTime& shown, const sgp4::StateVector& state) {
  engine::Transform* sat = RequireSatellite();
  // Turn before moving, from where the satellite was: nose along the meridian toward the north
  // pole, top away from the Earth's centre.
  const Vector3 p = sat->localPosition();
  const Vector3 axis = Vector3::Cross(p, p + Vector3::up());
  // Over a pole or at the centre the cross product vanishes and gives no heading, so the last
  // rotation stays.
  if (p.sqrMagnitude() > 1e-12f && axis.sqrMagnitude() > 1e-12f) {
    const Vector3 up = p.normalized();
    const Vector3 forward = engine::Quaternion::AngleAxis(90.0f, axis) * up;
    sat->SetLocalRotation(engine::Quaternion::LookRotation(forward, up));
  }
  dt = shown;
  eci = state;
  // The propagator's z axis runs through the pole, as the scene's y axis does, so the two are
  // swapped and kilometres become thousands: (7000, 0, 1000) km lands at (7, 1, 0).
  sat->SetPosition(Vector3(static_cast<float>(state.position.x), static_cast<float>(state.position.z),
                           static_cast<float>(state.position.y)) /
                   1000.0f);
  v = Vector3(static_cast<float>(state.velocity.x), static_cast<float>(state.velocity.z),
              static_cast<float>(state.velocity.y));
  Analyse();
  if (isDraw) AddPoints();
}

void Track3DTools::Analyse() {
  const engine::GameObject* c = center.get();
  const Vector3 centre = c ? c->transform()->position() : Vector3::zero();
  r = RequireSatellite()->position() - centre;
  const float R = r.magnitude();
  const float V = v.magnitude();
  const float a = 1.0f / (2.0f / R - V * V / GM);
  const float b = Vector3::Cross(v, r).magnitude() * std::sqrt(a / GM);
  const float d2 = a * a - b * b;
  // A near-circular orbit has no usable focal distance; a small one keeps the ellipse defined.
  const float c2 = std::fabs(d2) < 0.01f ? 0.01f : std::sqrt(d2);
  w = a;
  h = b;
  f = c2;
  // X and B place the satellite on the ellipse, measured from its middle. With a = 10, b = 8 and
  // c2 = 6, a distance of 10 gives X = 0 and B = 8.
  const float X = a / c2 * (a - R);
  const float B = std::sqrt(std::fabs(R * R - (X - c2) * (X - c2)));
  const float thetaV = Vector3::Angle(v, r);
  const float thetaE = Vector3::Angle(Vector3(-a * B / b, X * b / a, 0.0f), Vector3(X - c2, B, 0.0f));
  // The tangent behind thetaE belongs to the half of the ellipse leading away from the near end.
  // If the real angle differs, the satellite is on the returning half and Y is negative.
  const float Y = std::fabs(static_cast<double>(thetaV) - static_cast<double>(thetaE)) > 0.01 ? -B : B;
  alpha = Vector3::Angle(Vector3(X - c2, Y, 0.0f), Vector3(R, 0.0f, 0.0f));
  if (Y > 0) alpha = -alpha;
  // Xi points at the satellite and Yj along its motion within the orbital plane, so alpha is the
  // turn that brings the satellite's place on the ellipse onto Xi.
  Yj = Vector3::Cross(r, Vector3::Cross(v, r)).normalized();
  Xi = r / R;
}

void Track3DTools::AddPoints() {
  if (num < 0 || !line || num == 0) return;
  std::vector<Vector3>& pts = line->points3D();
  const engine::GameObject* c = center.get();
  const Vector3 centre = c ? c->transform()->position() : Vector3::zero();
  // Starts the line near the satellite and goes on in the direction of motion. With num = 100 and
  // alpha = -90, k0 is 125, so index 0 takes sample 25; index 100 takes it again and closes the
  // ring.
  const int k0 = static_cast<int>((alpha / -360.0f + 1.0f) * static_cast<float>(num));
  const engine::Quaternion turn = engine::Quaternion::AngleAxis(alpha, Vector3::forward());
  const int count = std::min(num + 1, static_cast<int>(pts.size()));
  for (int index = 0; index < count; ++index) {
    const int k = ((k0 + index) % num + num) % num;
    const float t = static_cast<float>(k) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(num);
    const Vector3 q = turn * Vector3(w * std::cos(t) - f, h * std::sin(t), 0.0f);
    pts[static_cast<size_t>(index)] = Xi * q.x + Yj * q.y + centre;
  }
}

// isDraw stays as it is, so a hidden line keeps following the orbit and is up to date when shown
// again.
void Track3DTools::SetDrawing(bool isShow) {
  if (!line) return;
  const std::vector<engine::Color> colors = RampColors(isShow);
  if (static_cast<int>(colors.size()) == line->GetSegmentNumber()) line->SetColors(colors);
}

const bool* Track3DTools::Find(const DirResults& results, const DirKey& dir) {
  for (const auto& [key, value] : results)
    if (key == dir) return &value;
  return nullptr;
}

bool Track3DTools::IsCached(const DateTime& d, Vector3 g) const {
  const auto it = isInRangeCache.find(d.Ticks());
  return it != isInRangeCache.end() && Find(it->second, {g.x, g.y, g.z}) != nullptr;
}

bool Track3DTools::IsInRange(const DateTime& d, Vector3 g) {
  if (!orbit) throw std::logic_error("Track3DTools: Init has not been called");
  const int64_t key = d.Ticks();
  const DirKey dir{g.x, g.y, g.z};
  auto found = isInRangeCache.find(key);
  if (found != isInRangeCache.end())
    if (const bool* hit = Find(found->second, dir)) return *hit;
  const sgp4::StateVector s = StateAt(d);
  const Vector3 n = Vector3(static_cast<float>(s.position.x), static_cast<float>(s.position.z),
                            static_cast<float>(s.position.y))
                        .normalized();
  const engine::GameObject* c = center.get();
  const float S = c ? c->transform()->localScale().x : 1.0f;
  // The direction is fixed to the turning Earth, so it is rotated to the instant d first. g should
  // have unit length, like n; with S = 2 and 60° between them the straight distance is 2.
  const Vector3 turned =
      engine::Quaternion::AngleAxis(static_cast<float>(EarthRotation::AngleDegrees(d)), Vector3::down()) * g;
  const bool inRange = Vector3::Distance(n * S, turned * S) <= inRangeDis;

  if (found == isInRangeCache.end()) {
    // When full, the oldest instant goes with all its directions. CacheKeys holds the map's keys
    // in order of arrival, so both change together.
    if (CacheKeys.size() >= kCachedInstants) {
      isInRangeCache.erase(CacheKeys.front());
      CacheKeys.pop_front();
    }
    CacheKeys.push_back(key);
    found = isInRangeCache.emplace(key, DirResults{}).first;
  }
  found->second.emplace_back(dir, inRange);
  return inRange;
}

int64_t Track3DTools::GetEnterTime(Vector3 localDir) {
  // Entries are keyed by time alone, so leftovers would give a later orbit the wrong states.
  ClearAtEnd<decltype(ahead_)> clear{ahead_};
  int blockEnd = 0, block = 8;
  auto minute = [&](int i) { return dt.AddTicks(i * TimeSpan::TicksPerMinute); };
  for (int i = 0; i < 1440; ++i) {
    AheadFor(i, 1440, localDir, blockEnd, block, minute);
    const DateTime d = minute(i);
    // dt already includes timeDiff, so it is taken off again before conversion. Being in range at
    // dt itself counts as a hit.
    if (IsInRange(d, localDir)) return Tools::DTToSp(d.AddSeconds(static_cast<double>(-timeDiff)));
  }
  return -1;
}

int32_t Track3DTools::GetTimeOfPoint(const DateTime& startTime, Vector3 localDir, int32_t maxMinute, bool isInRange) {
  // Whole minutes make repeated searches land on the same instants and find them in the cache.
  const DateTime base(startTime.Ticks() - startTime.Ticks() % TimeSpan::TicksPerMinute, startTime.Kind());
  ClearAtEnd<decltype(ahead_)> clear{ahead_};
  int minuteBlockEnd = 1, minuteBlock = 8;
  auto minute = [&](int i) { return base.AddTicks(static_cast<int64_t>(i) * TimeSpan::TicksPerMinute); };
  for (int32_t i = 1; i <= maxMinute; ++i) {
    AheadFor(i, maxMinute + 1, localDir, minuteBlockEnd, minuteBlock, minute);
    const DateTime d = minute(i);
    if (IsInRange(d, localDir) != isInRange) continue;
    int secondBlockEnd = 1, secondBlock = 8;
    auto second = [&](int j) { return d.AddTicks(-static_cast<int64_t>(j) * TimeSpan::TicksPerSecond); };
    // Walks back from the matching minute to the last second in the other state. Starting at
    // 10:00:30 with entry at 10:02:15, the minute found is 10:03:00, j = 46 reaches 10:02:14, and
    // 104 + 1 gives 105 seconds.
    for (int j = 1; j <= 60; ++j) {
      AheadFor(j, 61, localDir, secondBlockEnd, secondBlock, second);
      const DateTime t = second(j);
      if (IsInRange(t, localDir) == isInRange) continue;
      // Passes shorter than about a minute do not count as entering.
      if (isInRange && !IsInRange(t.AddTicks(60 * TimeSpan::TicksPerSecond), localDir)) break;
      return static_cast<int32_t>((t - startTime).Ticks() / TimeSpan::TicksPerSecond) + 1;
    }
  }
  return -1;
}

// Packs the answer into one number: 1000000 + s for entering in s seconds, 2000000 + s for
// leaving, with -2 and -1 when the search finds no such change. So 1000105 means entry in 105
// seconds.
int32_t Track3DTools::CheckPointState(int32_t maxMinute, Vector3 localDir) {
  const DateTime t0(dt.Ticks() - dt.Ticks() % TimeSpan::TicksPerSecond, dt.Kind());
  auto entering = [&] {
    const int32_t s = GetTimeOfPoint(t0, localDir, maxMinute, true);
    return s == -1 ? -2 : 1000000 + s;
  };
  auto leaving = [&](int32_t s) { return s == -1 ? -1 : 2000000 + s; };
  if (!IsInRange(t0, localDir)) return entering();
  if (IsInRange(t0.AddTicks(TimeSpan::TicksPerMinute), localDir))
    return leaving(GetTimeOfPoint(t0, localDir, maxMinute, false));
  const int32_t k = GetTimeOfPoint(t0, localDir, maxMinute, false);
  // The satellite leaves within the minute, so the visit is measured backwards too. With k = 20 it
  // looks back up to 40 seconds; out of range 30 seconds ago means a visit of about 50 seconds,
  // too short to count, so the next entry is reported.
  for (int32_t j = 1; j <= 60 - k; ++j)
    if (!IsInRange(t0.AddTicks(-static_cast<int64_t>(j) * TimeSpan::TicksPerSecond), localDir)) return entering();
  return leaving(k);
}

void Track3DTools::Update() {
  if (!inited_ || isPause) return;
  tempTime += engine::Time::deltaTime();
  if (tempTime < updateTime) return;
  tempTime = 0;
  // SetTime throws before it changes anything, so after a failed propagation the last position
  // stays and the next attempt comes after updateTime.
  try {
    SetTime(Tools::GetDateTimeNow());
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Track3DTools: ") + e.what());
  }
}

void Track3DTools::OnDestroy() { engine::Polyline::Destroy(line); }

}  // namespace vantaro
