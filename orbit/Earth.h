#pragma once
// Earth: turns the Earth model about its polar axis (y) to the time of day of the instant shown.
// It follows the server-corrected clock, refreshing every `updateTime` seconds, unless paused;
// scripts may also show any instant (SetTime), which works while paused. Every instant gets the
// component's own offset `timeDiff` (seconds) added.
#include <cstdint>

#include "engine/json/Fields.h"
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/time/DateTime.h"

namespace vantaro {

class Earth : public engine::MonoBehaviour {
 public:
  static void DeclareFields(engine::FieldList<Earth>& f);

  float tempTime = 1.0f;
  float updateTime = 1.0f;
  // x and z come from the scene; y is computed from the instant shown.
  engine::Vector3 rotation;
  bool isPause = false;
  engine::DateTime dt;
  int64_t timeDiff = 0;

  void SetTimeDiff(int64_t _timeDiff);
  void SetUpdateTime(float _updateTime);
  void SetIsPause(bool _isPause);
  void SetTime(const engine::DateTime& _dt);

  // The model's angle about y, in degrees, at `dt`: minus the Earth frame's turn (EarthRotation),
  // so the time of day over a sidereal day unless sidereal time is switched on.
  static float AngleAt(const engine::DateTime& dt);

 protected:
  void Update() override;

 private:
  void SetRotation();
  engine::DateTime NowPlusOffset() const;
};

}  // namespace vantaro
