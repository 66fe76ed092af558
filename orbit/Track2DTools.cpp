/*
 * Draws a satellite's ground track on a flat map by propagating its orbit to a row of instants
 * around the shown time. Init parses the element set and derives the time step. SetTime, which
 * Update calls about once a second, has GetPos sample the orbit and then Show place the image and
 * draw the pieces. Sampling comes before any change to the display, so a failed propagation leaves
 * the previous track in place. Lines are kept in splines for reuse, and surplus ones are hidden
 * rather than destroyed.
 */
#include "orbit/Track2DTools.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/lines/UILine.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"
#include "engine/object/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "orbit/OrbitTools.h"
#include "orbit/Propagation.h"
#include "sgp4/SatelliteBatch.h"
#include "tools/Tools.h"

namespace vantaro {

using engine::DateTime;
using engine::Vector2;

namespace {

constexpr double kSiderealDay = 86164.0;

float Sign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

}  // namespace

void Track2DTools::DeclareFields(engine::FieldList<Track2DTools>& fl) {
  fl("mapWidth", &Track2DTools::mapWidth)("mapHeight", &Track2DTools::mapHeight)(
      "splineItem", &Track2DTools::splineItem)("imgSatellite", &Track2DTools::imgSatellite)(
      "stepNum", &Track2DTools::stepNum);
}

void Track2DTools::Awake() {
  // A tenth more points than one revolution has steps: stepNum 100 gives 110, a track of 1.1
  // revolutions.
  pointNum = static_cast<int32_t>(static_cast<float>(stepNum) * 1.1f);
  if (const auto* rt = dynamic_cast<const engine::RectTransform*>(transform())) {
    mapWidth = rt->sizeDelta().x;
    mapHeight = rt->sizeDelta().y;
  }
}

void Track2DTools::Init(const std::string& tleLine1, const std::string& tleLine2, const std::string& tleLine3,
                        int64_t _timeDiff) {
  const sgp4::Elements elements = ParseElementSet(tleLine1, tleLine2, tleLine3);
  // Written as a negation so that NaN is refused too; zero would leave the division below without
  // a usable step.
  if (!(elements.meanMotion > 0.0)) throw std::invalid_argument("Track2DTools.Init: the element set has no mean motion");
  sgp4::Satellite sat(elements);
  // One revolution split into stepNum steps: at 16 revolutions a day and stepNum 100, 86164 / 16 /
  // 100 is about 53.9 seconds.
  const float newStep = static_cast<float>(kSiderealDay / elements.meanMotion) / static_cast<float>(stepNum);
  const DateTime shown = Tools::GetDateTimeNow().AddSeconds(static_cast<double>(_timeDiff));
  Sampled sampled = GetPos(sat, shown, newStep);  // may throw: nothing has changed yet
  RequireLinesFor(sampled);

  timeDiff = _timeDiff;
  orbit.emplace(std::move(sat));
  step = newStep;
  if (engine::Image* img = imgSatellite.get()) img->gameObject()->SetActive(true);
  isPause = false;
  inited_ = true;
  Show(shown, std::move(sampled));
}

void Track2DTools::SetIsPause(bool _isPause) {
  isPause = _isPause;
  // Redraws at once instead of waiting for the next timed update. Before Init there is no orbit
  // and SetTime would throw.
  if (!isPause && inited_) SetTime(Tools::GetDateTimeNow());
}

void Track2DTools::SetTime(const DateTime& _dt) {
  if (!orbit) throw std::logic_error("Track2DTools.SetTime: Init has not been called");
  // timeDiff is added here, so callers pass the time without it.
  const DateTime shown = _dt.AddSeconds(static_cast<double>(timeDiff));
  Show(shown, GetPos(*orbit, shown, step));
}

void Track2DTools::Clear() {
  isPause = true;
  // The next draw reactivates the lines it needs, the next Init the image.
  for (const auto& s : splines)
    if (engine::UILine* l = s.get()) l->line().active = false;
  if (engine::Image* img = imgSatellite.get()) img->gameObject()->SetActive(false);
}

Track2DTools::Sampled Track2DTools::GetPos(const sgp4::Satellite& sat, const DateTime& at, float stepSeconds) {
  // The shown instant first, then the track's points: all propagated in one batch.
  const int32_t half = std::max(0, pointNum) / 2;
  std::vector<DateTime> instants;
  instants.reserve(static_cast<size_t>(2 * half + 1));
  instants.push_back(at);
  // With pointNum 110, half is 55 and the samples run from -55 to 54 steps, 110 in all, after the
  // shown instant at index 0. Multiplying i by the step avoids adding up rounding errors.
  for (int32_t i = -half; i <= half - 1; ++i)
    instants.push_back(at.AddSeconds(static_cast<double>(stepSeconds * static_cast<float>(i))));
  std::vector<double> minutes;
  minutes.reserve(instants.size());
  for (const DateTime& t : instants) minutes.push_back(sat.MinutesSinceEpoch(ToJulianDate(t)));
  std::vector<sgp4::StateVector> states(instants.size());
  std::vector<sgp4::Error> errors(instants.size());
  sgp4::SatelliteBatch::Propagate(sat, minutes, states, errors);

  auto mapPoint = [&](size_t k) {
    ++propagations_;
    if (errors[k] != sgp4::Error::None) throw sgp4::PropagationError(errors[k], minutes[k]);
    const sgp4::StateVector& s = states[k];
    // SGP4 positions have z towards the north pole while the engine has y up, so the two are
    // exchanged.
    const engine::Vector3 p(static_cast<float>(s.position.x), static_cast<float>(s.position.z),
                            static_cast<float>(s.position.y));
    return OrbitTools::GetPosFromLatAndLong(OrbitTools::GetLonLat(p, instants[k]), mapWidth, mapHeight);
  };
  Sampled out;
  out.satellite = mapPoint(0);
  out.eci = states[0];
  std::vector<Vector2> samples;
  samples.reserve(instants.size() - 1);
  for (size_t k = 1; k < instants.size(); ++k) samples.push_back(mapPoint(k));
  out.pieces = CutAtDateLine(samples, mapWidth);
  return out;
}

std::vector<std::vector<Vector2>> Track2DTools::CutAtDateLine(const std::vector<Vector2>& samples, float mapWidth) {
  std::vector<std::vector<Vector2>> pieces(1);
  Vector2 prev(0, 0);
  for (const Vector2& cur : samples) {
    // prev at (0, 0) stands for no previous point. A jump of more than half the map is a crossing
    // of its edge: on a map 360 wide, x going from 175 to -175 ends the old piece at 185 and
    // starts the new one at -185, so both lines run past the border without a gap.
    if (prev.sqrMagnitude() >= 1e-10f && std::fabs(prev.x - cur.x) > mapWidth / 2.0f) {
      pieces.back().emplace_back(cur.x - Sign(cur.x) * mapWidth, cur.y);
      pieces.emplace_back();
      pieces.back().emplace_back(prev.x - Sign(prev.x) * mapWidth, prev.y);
    }
    pieces.back().push_back(cur);
    prev = cur;
  }
  return pieces;
}

void Track2DTools::RequireLinesFor(const Sampled& sampled) const {
  if (splines.size() < sampled.pieces.size() && splineItem.get() == nullptr)
    throw std::logic_error("Track2DTools: no splineItem to copy the track lines from");
}

void Track2DTools::Show(const DateTime& shown, Sampled sampled) {
  // Checked before anything changes, so a missing template leaves the track as it was.
  RequireLinesFor(sampled);
  dt = shown;
  eci = sampled.eci;
  if (engine::Image* img = imgSatellite.get())
    img->transform()->SetLocalPosition(engine::Vector3(sampled.satellite.x, sampled.satellite.y, 0.0f));
  points = std::move(sampled.pieces);
  DrawSplite();
}

void Track2DTools::DrawSplite() {
  if (splines.size() < points.size()) {
    while (splines.size() < points.size()) CreateNewSpline();
  } else {
    for (size_t i = points.size(); i < splines.size(); ++i)
      if (engine::UILine* l = splines[i].get()) l->line().active = false;
  }
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i].size() <= 1) continue;
    engine::UILine* item = splines[i].get();
    if (item == nullptr) continue;  // destroyed by someone else: nothing to draw on
    engine::Polyline& line = item->line();
    if (!line.active) line.active = true;
    // CreateNewSpline sizes lines by pointNum and not by piece, so a short piece spreads the
    // line's full number of segments over less track.
    line.MakeSpline(points[i], line.GetSegmentNumber(), false);
    line.Draw();
  }
}

void Track2DTools::CreateNewSpline() {
  const engine::UILine* templ = splineItem.get();
  if (templ == nullptr) throw std::logic_error("Track2DTools: no splineItem to copy the track lines from");
  engine::UILine* copy = engine::Object::Instantiate(templ, templ->transform()->parent());
  if (copy == nullptr) throw std::logic_error("Track2DTools: the splineItem could not be copied");
  // The track must not catch pointer events meant for what lies beneath it. Activating the copy
  // below shows it even if the template is kept inactive.
  copy->raycastTarget = false;
  copy->gameObject()->SetActive(true);
  copy->line().Resize(pointNum + 1);
  splines.emplace_back(copy);
}

void Track2DTools::Update() {
  if (!inited_ || isPause) return;
  tempTime += engine::Time::deltaTime();
  if (tempTime < 1.0f) return;
  // Reset before the attempt, so a time that cannot be propagated is logged about once a second
  // rather than in each frame.
  tempTime = 0;
  try {
    SetTime(Tools::GetDateTimeNow());
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Track2DTools: ") + e.what());
  }
}

}  // namespace vantaro
