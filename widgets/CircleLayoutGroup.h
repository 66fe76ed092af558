#pragma once
// CircleLayoutGroup: lays its children out on a circle around its pivot, spread evenly
// (Hypodispersion) or along a sector (Sector), and reports its size: minimum `radius`, preferred
// the children's extent, per axis. Angles are degrees, 0 to the right, counter-clockwise positive.
#include "engine/ui/LayoutGroup.h"

namespace vantaro {

enum class LayoutMode { Hypodispersion = 0, Sector = 1 };

class CircleLayoutGroup : public engine::LayoutGroup {
 public:
  static constexpr float kDegToRad = 0.017453292f;

  std::string typeName() const override { return "CircleLayoutGroup"; }
  static void DeclareFields(engine::FieldList<CircleLayoutGroup>& f);

  LayoutMode mode = LayoutMode::Hypodispersion;
  bool isClockwise = false;
  float radius = 0.0f;
  float initAngle = 0.0f;
  bool keepRadLen = false;
  float keepRadLenVal = 0.0f;
  float sectorAngle = 0.0f;
  bool sectorAlignCenter = false;
  bool sectorClockwise = true;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void OnEnable() override;

  void CalculateRadial();
  void Hypodispersion();
  void Sector();
  void SetLayout(float initRad, float perRad);
};

}  // namespace vantaro
