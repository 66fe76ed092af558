/*
 * Shows a 3D track on a flat map by converting longitude and latitude to map units around the
 * map's centre. GetPos cuts the 3D component's samples into `points`, and DrawSplite draws piece i
 * with line i of `splines`, so it has to run after GetPos. Update repeats both each frame once
 * Init has linked the track and target, while SetTime runs them once even when paused.
 */
#include "orbit/Track2DProTools.h"

#include <cmath>
#include <stdexcept>

#include "engine/lines/UILine.h"
#include "engine/math/Color.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "orbit/OrbitTools.h"
#include "orbit/Track3DProTools.h"

namespace vantaro {

using engine::Vector2;

void Track2DProTools::DeclareFields(engine::FieldList<Track2DProTools>& fl) {
  fl("mapWidth", &Track2DProTools::mapWidth)("mapHeight", &Track2DProTools::mapHeight)(
      "splineItem", &Track2DProTools::splineItem)("imgSatellite", &Track2DProTools::imgSatellite);
}

// Both checks come before any assignment, so a failed call leaves the previous setup as it was.
// Without a RectTransform the map size from the stored fields stays in use.
void Track2DProTools::Init(Track3DProTools* trackTool, engine::Transform* _target) {
  if (trackTool == nullptr) throw std::invalid_argument("Track2DProTools.Init: the 3D track is missing");
  if (_target == nullptr) throw std::invalid_argument("Track2DProTools.Init: the target is missing");
  track3DTool = trackTool;
  target = _target;
  if (engine::Image* img = imgSatellite.get()) img->gameObject()->SetActive(true);
  if (auto* rect = dynamic_cast<engine::RectTransform*>(transform())) {
    const engine::Rect r = rect->rect();
    mapWidth = r.width;
    mapHeight = r.height;
  }
  isPause = false;
}

void Track2DProTools::SetTime(const engine::DateTime&) {
  GetPos();
  DrawSplite();
}

void Track2DProTools::Clear() {
  // Without the pause the next Update would switch the lines on again.
  isPause = true;
  for (const auto& s : splines)
    if (engine::UILine* l = s.get()) l->line().active = false;
  if (engine::Image* img = imgSatellite.get()) img->gameObject()->SetActive(false);
}

void Track2DProTools::GetPos() {
  points.clear();
  const Track3DProTools* track = track3DTool.get();
  if (track == nullptr) return;
  std::vector<Vector2> piece;
  const std::vector<Vector2>& samples = track->points;
  for (size_t i = 0; i < samples.size(); ++i) {
    // Longitudes 170, 179, -178 are cut before -178; otherwise a line would run back across the
    // whole map.
    if (i > 0 && samples[i].x < samples[i - 1].x) {
      points.push_back(std::move(piece));
      piece.clear();
    }
    // On a map 720 wide, longitude 90 lands at 90 * 360 / 180 = 180 from the centre.
    piece.emplace_back(samples[i].x * (mapWidth / 2) / 180.0f, samples[i].y * (mapHeight / 2) / 90.0f);
  }
  points.push_back(std::move(piece));
}

void Track2DProTools::DrawSplite() {
  const size_t pieces = points.size();
  for (size_t i = 0; i < splines.size(); ++i) {
    engine::UILine* item = splines[i].get();
    if (item == nullptr) continue;
    if (i < pieces) {
      // The size has to fit the piece before drawing, because MakeSpline below is given the line's
      // own segment count.
      item->line().Resize(static_cast<int>(points[i].size()));
    } else {
      item->line().active = false;
    }
  }
  while (splines.size() < pieces) CreateNewSpline(static_cast<int>(points[splines.size()].size()));

  const Track3DProTools* track = track3DTool.get();
  const bool transfer = track != nullptr && track->type != 1;
  const long flown = track != nullptr ? static_cast<long>(std::floor(track->curTime)) : 0;
  // Runs on across the pieces: with 100 seconds flown and a first piece of 61 samples, its 60
  // segments and the first 40 of the next become transparent.
  long counter = 0;
  for (size_t i = 0; i < pieces; ++i) {
    const std::vector<Vector2>& piece = points[i];
    // A single sample has no segment to draw, and for an empty piece `size() - 1` below would wrap
    // round to a huge count.
    if (piece.size() <= 1) continue;
    engine::UILine* item = splines[i].get();
    if (item == nullptr) continue;  // destroyed by someone else: nothing to draw on
    engine::Polyline& line = item->line();
    if (!line.active) line.active = true;
    line.MakeSpline(piece, line.GetSegmentNumber(), false);
    std::vector<engine::Color> colors(piece.size() - 1, engine::Color(1, 1, 1, 0.8f));
    if (transfer)
      for (auto& c : colors) c.a = counter++ < flown ? 0.0f : 0.8f;
    if (static_cast<int>(colors.size()) == line.GetSegmentNumber()) line.SetColors(colors);
    line.Draw();
  }
}

void Track2DProTools::CreateNewSpline(int pointNum) {
  const engine::UILine* templ = splineItem.get();
  if (templ == nullptr) throw std::logic_error("Track2DProTools: no splineItem to copy the track lines from");
  // Sharing the template's parent keeps the copy in the same map coordinates.
  engine::UILine* copy = engine::Object::Instantiate(templ, templ->transform()->parent());
  if (copy == nullptr) throw std::logic_error("Track2DProTools: the splineItem could not be copied");
  copy->raycastTarget = false;
  copy->gameObject()->SetActive(true);
  copy->line().Resize(pointNum);
  splines.emplace_back(copy);
}

void Track2DProTools::Update() {
  if (isPause) return;
  const engine::Transform* t = target.get();
  if (t == nullptr || track3DTool.get() == nullptr) return;
  // Uses the same scale as GetPos, so the image lies on the drawn path: longitude 90 gives 90 /
  // 360 * 720 = 180 here too.
  const Vector2 lonLat = OrbitTools::GetLonLatByPosition(t->localPosition());
  if (engine::Image* img = imgSatellite.get())
    img->transform()->SetLocalPosition({lonLat.x / 360.0f * mapWidth, lonLat.y / 180.0f * mapHeight, 0});
  GetPos();
  DrawSplite();
}

}  // namespace vantaro
