/*
 * Arranges a layout group's children on a circle and reports their extent as layout input. The
 * layout callbacks and OnEnable all lead to CalculateRadial, which chooses between an even spread
 * and a sector. Both reduce their settings to a start angle and a step in radians, and SetLayout
 * applies these to the children in list order.
 */
#include "widgets/CircleLayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace vantaro {

using engine::DrivenTransformProperties;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;


void CircleLayoutGroup::DeclareFields(engine::FieldList<CircleLayoutGroup>& f) {
  f("mode", &CircleLayoutGroup::mode)("isClockwise", &CircleLayoutGroup::isClockwise)(
      "radius", &CircleLayoutGroup::radius)("initAngle", &CircleLayoutGroup::initAngle)(
      "keepRadLen", &CircleLayoutGroup::keepRadLen)("keepRadLenVal", &CircleLayoutGroup::keepRadLenVal)(
      "sectorAngle", &CircleLayoutGroup::sectorAngle)("sectorAlignCenter", &CircleLayoutGroup::sectorAlignCenter)(
      "sectorClockwise", &CircleLayoutGroup::sectorClockwise);
}

void CircleLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalculateRadial();
}
void CircleLayoutGroup::CalculateLayoutInputVertical() { CalculateRadial(); }
void CircleLayoutGroup::SetLayoutHorizontal() { CalculateRadial(); }
void CircleLayoutGroup::SetLayoutVertical() { CalculateRadial(); }

void CircleLayoutGroup::OnEnable() {
  LayoutGroup::OnEnable();
  CollectChildren();
  CalculateRadial();
}

// Old tracker entries go first, so children that have left the group are not kept in it. The two
// layouts check rectChildren again because childCount looks at the transform's children, not at
// that list.
void CircleLayoutGroup::CalculateRadial() {
  m_Tracker.Clear();
  if (transform()->childCount() == 0) return;
  if (mode == LayoutMode::Sector) Sector();
  else Hypodispersion();
}

void CircleLayoutGroup::Hypodispersion() {
  const size_t n = rectChildren().size();
  if (n == 0) return;
  // Dividing by n, not n - 1, keeps the last child off the first: four children stand 90 degrees
  // apart.
  const float per = 2.0f * std::numbers::pi_v<float> / static_cast<float>(n);
  SetLayout(initAngle * kDegToRad, isClockwise ? -per : per);
}

void CircleLayoutGroup::Sector() {
  const size_t count = rectChildren().size();
  if (count == 0) return;
  const float n = static_cast<float>(count);
  float a = initAngle * kDegToRad;
  const float b = sectorAngle * kDegToRad;
  const float side = sectorClockwise ? 1.0f : -1.0f;
  float c = 0.0f;
  if (keepRadLen) {
    // Arc length divided by radius is the angle in radians: 50 on a radius of 100 gives 0.5. A
    // zero radius gives step 0 instead of a division by zero.
    c = radius != 0.0f ? keepRadLenVal / radius : 0.0f;
    if (sectorAlignCenter) {
      // Goes to the middle of the sector, then back by half the children's span. With start 0,
      // sector 90, a step of 20 degrees and side 1, three children stand at 25, 45 and 65.
      a += side * b / 2.0f;
      if (count > 1) a -= side * (n - 1.0f) / 2.0f * c;
    }
  } else if (sectorAlignCenter) {
    // Leaves a gap at both edges too: three children in 90 degrees stand at 22.5, 45 and 67.5.
    c = b / (n + 1.0f);
    a += side * c;
  } else {
    // Puts the first and last child on the sector's edges, so three in 90 degrees stand at 0, 45
    // and 90. A single child stays at the start angle.
    c = count > 1 ? b / (n - 1.0f) : 0.0f;
  }
  SetLayout(a, side * c);
}

void CircleLayoutGroup::SetLayout(float initRad, float perRad) {
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool first = true;
  const std::vector<RectTransform*>& children = rectChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    RectTransform* child = children[i];
    m_Tracker.Add(this, child,
                  DrivenTransformProperties::AnchoredPosition | DrivenTransformProperties::Anchors |
                      DrivenTransformProperties::Pivot);
    // Read before the anchors change, because the size of a stretched child depends on them; it is
    // set again below.
    const Vector2 size = child->rect().size();
    child->SetPivot(Vector2(0.5f, 0.5f));
    child->SetAnchorMin(Vector2(0.5f, 0.5f));
    child->SetAnchorMax(Vector2(0.5f, 0.5f));
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
    const float theta = static_cast<float>(i) * perRad + initRad;
    const float x = radius * std::cos(theta);
    const float y = radius * std::sin(theta);
    child->SetLocalPosition(Vector3(x, y, child->localPosition().z));
    const float hx = child->localScale().x * 0.5f;
    const float hy = child->localScale().y * 0.5f;
    // The first child seeds the bounds; starting from zero would always count the circle's centre
    // in.
    if (first) {
      minX = x - hx, maxX = x + hx, minY = y - hy, maxY = y + hy;
      first = false;
    } else {
      minX = std::min(minX, x - hx), maxX = std::max(maxX, x + hx);
      minY = std::min(minY, y - hy), maxY = std::max(maxY, y + hy);
    }
  }
  SetLayoutInputForAxis(radius, maxX - minX, 0.0f, 0);
  SetLayoutInputForAxis(radius, maxY - minY, 0.0f, 1);
}

}  // namespace vantaro
