#pragma once
// Track2DProTools: the flat-map companion of Track3DProTools. It computes no orbit: every frame it
// places the satellite image under the 3D satellite object and draws the 3D component's sampled
// path on the equirectangular map, cut into a new piece at every drop in longitude (the path runs
// eastward). In transfer mode the part already flown (one sample per second of flight time) is
// transparent.
//
// Lines are copies of the template `splineItem`, each sized to its piece, made when more pieces
// are needed than there are lines and afterwards only hidden, never destroyed.
#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {
class DateTime;
class Image;
class RectTransform;
class Transform;
class UILine;
}  // namespace engine

namespace vantaro {

class Track3DProTools;

class Track2DProTools : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "Track2DProTools"; }
  static void DeclareFields(engine::FieldList<Track2DProTools>& f);

  bool isPause = true;
  std::vector<std::vector<engine::Vector2>> points;
  float mapWidth = 0, mapHeight = 0;
  engine::Ref<engine::UILine> splineItem;
  std::vector<engine::Ref<engine::UILine>> splines;
  engine::Ref<engine::Image> imgSatellite;
  engine::Ref<engine::Transform> target;
  engine::Ref<Track3DProTools> track3DTool;

  void Init(Track3DProTools* trackTool, engine::Transform* _target);
  void SetIsPause(bool _isPause) { isPause = _isPause; }
  // Redraws the path once; the instant is not used.
  void SetTime(const engine::DateTime& _dt);
  // Pauses and hides every line and the satellite image.
  void Clear();

  // The 3D component's path cut into map pieces.
  void GetPos();
  void DrawSplite();

  void Update() override;

 private:
  void CreateNewSpline(int pointNum);
};

}  // namespace vantaro
