/*
 * Lays a handle along one edge or corner of parentTrans and turns pointer movement into a new size
 * for it. Start places the handle from dir. A press moves the target's pivot to the side opposite
 * the handle, then stores the pointer position and size, and Update derives each new size from
 * those stored values rather than from the previous frame. EndResize, reached from release or
 * disabling, centres the pivot again.
 */
#include "widgets/MyUIReSizeHelper.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "widgets/MyUIDragHelper.h"

namespace vantaro {

using engine::Vector2;


void MyUIReSizeHelper::DeclareFields(engine::FieldList<MyUIReSizeHelper>& f) {
  f("parentTrans", &MyUIReSizeHelper::parentTrans)("dir", &MyUIReSizeHelper::dir);
}

void MyUIReSizeHelper::Start() {
  auto* self = dynamic_cast<engine::RectTransform*>(transform());
  rectTrans = engine::Ref<engine::RectTransform>(self);
  image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
  if (self == nullptr) return;
  struct Place {
    Vector2 min, max;
  };
  // Anchors in the numeric order of Dir: four edges whose min and max span the side, then four
  // corners where both coincide. Reordering the enum means reordering this table.
  const Place places[] = {
      {{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}, {{0, 1}, {1, 1}}, {{0, 0}, {1, 0}},
      {{0, 1}, {0, 1}}, {{0, 0}, {0, 0}}, {{1, 1}, {1, 1}}, {{1, 0}, {1, 0}},
  };
  // Keeps the index inside the table whatever number dir holds.
  const int d = std::clamp(static_cast<int>(dir), 0, 7);
  self->SetAnchorMin(places[d].min);
  self->SetAnchorMax(places[d].max);
  self->SetAnchoredPosition(Vector2::zero());
  switch (dir) {
    case Dir::Left:
    case Dir::Right:
      // With anchors stretched along the side, the offsets make a strip 5 thick, centred on the
      // edge, and 5 short of each end to leave room for the corner handles.
      self->SetOffsetMin(Vector2(-2.5f, 5.0f));
      self->SetOffsetMax(Vector2(2.5f, -5.0f));
      break;
    case Dir::Top:
    case Dir::Bottom:
      self->SetOffsetMin(Vector2(5.0f, -2.5f));
      self->SetOffsetMax(Vector2(-5.0f, 2.5f));
      break;
    default:
      // Corner anchors coincide, so the size delta is the handle's full size.
      self->SetSizeDelta(Vector2(10.0f, 10.0f));
      break;
  }
}

void MyUIReSizeHelper::OnPointerEnter(engine::PointerEventData&) {
  if (engine::Image* i = image.get()) i->color = engine::Color(1, 0, 0, 1);
}

void MyUIReSizeHelper::OnPointerExit(engine::PointerEventData&) {
  if (engine::Image* i = image.get()) i->color = engine::Color(0, 0, 0, 0);
}

// A new pivot alone would shift the rectangle, so the anchored position moves by size times the
// pivot change. Width 400 at x 100, going from pivot 0.5 to 1, gets 100 - 200 + 400 = 300.
void MyUIReSizeHelper::SetPivotInPlace(const Vector2& pivot) {
  engine::RectTransform* target = parentTrans.get();
  if (target == nullptr) return;
  const Vector2 size = target->rect().size();
  const Vector2 old = target->pivot();
  const Vector2 position = target->anchoredPosition() - Vector2(size.x * old.x, size.y * old.y) +
                           Vector2(size.x * pivot.x, size.y * pivot.y);
  target->SetPivot(pivot);
  target->SetAnchoredPosition(position);
}

void MyUIReSizeHelper::OnPointerDown(engine::PointerEventData&) {
  engine::RectTransform* target = parentTrans.get();
  const engine::RectTransform* self = rectTrans.get();
  if (target == nullptr || self == nullptr) return;
  // The handle's own anchor tells which side must stay fixed: LeftTop has (0, 1), giving pivot (1,
  // 0), the bottom right corner.
  SetPivotInPlace(Vector2(1, 1) - self->anchorMin());
  // Measured after the pivot change because local points are relative to the pivot, and Update
  // measures from that same fixed origin.
  if (!PointerLocalPoint(target, startPos)) return;
  startSizeDelta = target->sizeDelta();
  isDraging = true;
}

void MyUIReSizeHelper::Update() {
  if (!isDraging) return;
  engine::RectTransform* target = parentTrans.get();
  Vector2 now;
  if (target == nullptr || !PointerLocalPoint(target, now)) return;
  const float dx = now.x - startPos.x;
  const float dy = now.y - startPos.y;
  float w = startSizeDelta.x;
  float h = startSizeDelta.y;
  const bool left = dir == Dir::Left || dir == Dir::LeftTop || dir == Dir::LeftBottom;
  const bool right = dir == Dir::Right || dir == Dir::RightTop || dir == Dir::RightBottom;
  const bool top = dir == Dir::Top || dir == Dir::LeftTop || dir == Dir::RightTop;
  const bool bottom = dir == Dir::Bottom || dir == Dir::LeftBottom || dir == Dir::RightBottom;
  // Left and bottom handles grow the rectangle when dragged in the negative direction, hence the
  // minus: width 300 with dx -50 becomes 350. A corner matches one horizontal and one vertical
  // flag, so it changes both sizes.
  if (left) w = std::clamp(startSizeDelta.x - dx, 0.0f, kMaxWidth);
  if (right) w = std::clamp(startSizeDelta.x + dx, 0.0f, kMaxWidth);
  if (top) h = std::clamp(startSizeDelta.y + dy, 0.0f, kMaxHeight);
  if (bottom) h = std::clamp(startSizeDelta.y - dy, 0.0f, kMaxHeight);
  target->SetSizeDelta(Vector2(w, h));
}

void MyUIReSizeHelper::EndResize() {
  // Without a running resize the pivot is left alone, so a disable after the release changes
  // nothing.
  if (!isDraging) return;
  isDraging = false;
  SetPivotInPlace(Vector2(0.5f, 0.5f));
}

void MyUIReSizeHelper::OnPointerUp(engine::PointerEventData&) { EndResize(); }

void MyUIReSizeHelper::OnDisable() { EndResize(); }

}  // namespace vantaro
