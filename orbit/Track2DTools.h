#pragma once
// Track2DTools: a real satellite on the flat world map. It sits on the map's UI rectangle (an
// equirectangular picture centred on longitude 0, latitude 0), places the satellite image at the
// sub-satellite point and draws about 1.1 orbits of ground track around the instant as smooth 2D
// lines, cut where the track crosses the ±180° meridian and run on past the map's edges to the
// mirrored points, so that no line spans the map.
//
// Lines are copies of the template `splineItem`, made when more pieces are needed than there are
// lines and afterwards only hidden, never destroyed. An element set that cannot be read or a
// propagation that fails throws from the call that needs it, before anything has changed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/time/DateTime.h"
#include "sgp4/Satellite.h"

namespace engine {
class Image;
class UILine;
}  // namespace engine

namespace vantaro {

class Track2DTools : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "Track2DTools"; }
  static void DeclareFields(engine::FieldList<Track2DTools>& f);

  std::optional<sgp4::Satellite> orbit;
  sgp4::StateVector eci{};
  bool isPause = true;
  float tempTime = 1;
  engine::DateTime dt;
  int64_t timeDiff = 0;
  std::vector<std::vector<engine::Vector2>> points;
  float step = 0;
  int32_t stepNum = 100;
  int32_t pointNum = 110;
  float mapWidth = 0, mapHeight = 0;
  engine::Ref<engine::UILine> splineItem;
  std::vector<engine::Ref<engine::UILine>> splines;
  engine::Ref<engine::Image> imgSatellite;

  void Init(const std::string& tleLine1, const std::string& tleLine2, const std::string& tleLine3, int64_t _timeDiff);
  void SetIsPause(bool _isPause);
  void SetTime(const engine::DateTime& _dt);
  void Clear();

  // For measurements and tests: propagator queries made so far.
  int64_t propagations() const { return propagations_; }

  // Map samples in time order cut into pieces at the jumps across the ±180° meridian: a piece runs
  // on to the mirrored point past the edge and the next one starts from the mirrored previous
  // point. A sample at the map's centre (the "no previous point" value) starts no cut.
  static std::vector<std::vector<engine::Vector2>> CutAtDateLine(const std::vector<engine::Vector2>& samples,
                                                                 float mapWidth);
  // Shows `points` on the lines, making the lines that are missing and hiding the spare ones.
  void DrawSplite();

  void Awake() override;
  void Update() override;

 private:
  struct Sampled {
    sgp4::StateVector eci;
    engine::Vector2 satellite;  // map point of the instant itself
    std::vector<std::vector<engine::Vector2>> pieces;
  };
  // The sampling and cutting of GetPos, without touching the component.
  Sampled GetPos(const sgp4::Satellite& sat, const engine::DateTime& at, float stepSeconds);
  void RequireLinesFor(const Sampled& sampled) const;
  void Show(const engine::DateTime& shown, Sampled sampled);
  void CreateNewSpline();

  bool inited_ = false;
  int64_t propagations_ = 0;
};

}  // namespace vantaro
