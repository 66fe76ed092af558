/*
 * Drags an element by keeping the gap between pointer and element constant. A press stores that
 * gap in offset, and each Update until the release subtracts it from the current pointer position.
 * Start has to resolve rtTrans first; until then presses are ignored.
 */
#include "widgets/MyUIDragHelper.h"

#include "core/GameLaunch.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace vantaro {


// On failure `out` is left untouched, so callers must test the result before using it.
bool PointerLocalPoint(const engine::RectTransform* rect, engine::Vector2& out) {
  if (rect == nullptr) return false;
  const GameLaunch* launch = GameLaunch::Existing();
  const engine::Camera* camera = launch ? launch->uiCam.get() : nullptr;
  const engine::Vector3 p = engine::Input::mousePosition();
  auto local = engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, engine::Vector2(p.x, p.y), camera);
  if (!local) return false;
  out = *local;
  return true;
}

void MyUIDragHelper::DeclareFields(engine::FieldList<MyUIDragHelper>& f) { f("parentTrans", &MyUIDragHelper::parentTrans); }

void MyUIDragHelper::Start() {
  rtTrans = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(transform()));
}

void MyUIDragHelper::OnPointerDown(engine::PointerEventData&) {
  engine::RectTransform* self = rtTrans.get();
  engine::Vector2 local;
  if (self == nullptr || !PointerLocalPoint(parentTrans.get(), local)) return;
  // With the pointer at (120, 50) and the element at (100, 40) the offset is (20, 10); a pointer
  // at (150, 50) later puts the element at (130, 40), without a jump at the start.
  offset = local - self->anchoredPosition();
  isDraging = true;
}

void MyUIDragHelper::OnPointerUp(engine::PointerEventData&) { isDraging = false; }

void MyUIDragHelper::OnDisable() { isDraging = false; }

void MyUIDragHelper::Update() {
  if (!isDraging) return;
  engine::RectTransform* self = rtTrans.get();
  engine::Vector2 local;
  if (self != nullptr && PointerLocalPoint(parentTrans.get(), local)) self->SetAnchoredPosition(local - offset);
}

}  // namespace vantaro
