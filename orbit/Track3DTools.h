#pragma once
// Track3DTools: one real satellite around the 3D Earth. From a two-line element set it moves the
// satellite object to its inertial position, turns it nose north with its top away from the
// Earth, draws the osculating orbit as a closed ellipse fading along the direction of flight, and
// answers when a place on the ground comes into or leaves the satellite's range.
//
// Instants shown are the given ones plus `timeDiff` seconds; the propagator takes them as UTC.
// An element set that cannot be read or a propagation that fails throws from the call that needs
// it, before anything of the component has changed.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/lines/Polyline.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/time/DateTime.h"
#include "sgp4/Satellite.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine

namespace vantaro {

class Track3DTools : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "Track3DTools"; }
  static void DeclareFields(engine::FieldList<Track3DTools>& f);

  // Most instants the in-range memo holds before dropping the oldest.
  static constexpr size_t kCachedInstants = 1001;

  engine::Ref<engine::Transform> satellite;
  engine::Ref<engine::GameObject> center;
  int32_t num = 200;
  float GM = 398.6012f;
  std::optional<sgp4::Satellite> orbit;
  sgp4::StateVector eci{};
  engine::DateTime dt;
  int64_t timeDiff = 0;
  engine::Vector3 r;
  engine::Vector3 v;
  float w = 0, h = 0, f = 0;
  float alpha = 0;
  engine::Vector3 Xi, Yj;
  float inRangeDis = 0;
  float tempTime = 1, updateTime = 1;
  bool isPause = true;
  bool isDraw = true;
  std::shared_ptr<engine::Polyline> line;
  std::vector<engine::Vector3> points;  // room for the line's points until the line takes them

  void Init(engine::GameObject* _center, const std::string& tleLine1, const std::string& tleLine2,
            const std::string& tleLine3, int64_t _timeDiff, float range, engine::Camera* camera, bool _isDraw);
  void SetIsPause(bool _isPause);
  void SetTime(const engine::DateTime& _dt);
  void SetDrawing(bool isShow);
  void SetUpdateTime(float _updateTime) { updateTime = _updateTime; }
  int64_t GetEnterTime(engine::Vector3 localDir);
  int32_t CheckPointState(int32_t maxMinute, engine::Vector3 localDir);
  int32_t GetTimeOfPoint(const engine::DateTime& startTime, engine::Vector3 localDir, int32_t maxMinute, bool isInRange);
  engine::Vector3 GetSpeed() const { return v; }

  // Whether the ground direction `g` is within range of the satellite at instant `d` (memoised).
  bool IsInRange(const engine::DateTime& d, engine::Vector3 g);
  // For measurements and tests: propagator queries made so far (states the searches computed
  // ahead in one batch count when they are used), and what the memo holds.
  int64_t propagations() const { return propagations_; }
  size_t cachedInstants() const { return CacheKeys.size(); }
  bool IsCached(const engine::DateTime& d, engine::Vector3 g) const;

  void Update() override;
  void OnDestroy() override;

 private:
  using DirKey = std::array<float, 3>;
  // Per instant the directions asked about, few in practice: a short list searched in order.
  using DirResults = std::vector<std::pair<DirKey, bool>>;
  std::unordered_map<int64_t, DirResults> isInRangeCache;
  static const bool* Find(const DirResults& results, const DirKey& dir);
  std::deque<int64_t> CacheKeys;

  std::vector<engine::Color> RampColors(bool visible) const;
  sgp4::StateVector Query(const sgp4::Satellite& sat, const engine::DateTime& d);
  // The searches over many instants propagate the instants they will look at next (those not
  // memoised for the direction) in one batch; IsInRange takes a state from here before asking the
  // propagator. Emptied when the search ends.
  struct AheadState {
    sgp4::StateVector state;
    sgp4::Error error;
    double minutes;
  };
  std::unordered_map<int64_t, AheadState> ahead_;
  void PropagateAhead(const std::vector<engine::DateTime>& instants, engine::Vector3 g);
  // Calls PropagateAhead for instants first .. count - 1 of `instantAt` in growing blocks (8, 16,
  // ... 256 instants) as `index` reaches the end of the last block.
  template <class F>
  void AheadFor(int index, int count, engine::Vector3 g, int& blockEnd, int& block, F&& instantAt);
  sgp4::StateVector StateAt(const engine::DateTime& d);
  engine::Transform* RequireSatellite() const;
  void Apply(const engine::DateTime& shown, const sgp4::StateVector& state);
  void Analyse();
  void AddPoints();

  bool inited_ = false;
  int64_t propagations_ = 0;
};

}  // namespace vantaro
