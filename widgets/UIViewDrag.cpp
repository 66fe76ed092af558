#include "widgets/UIViewDrag.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace vantaro {


// The screen size is read once, at construction, so the bounds do not follow a later change of it.
UIViewDrag::UIViewDrag() : screenWidth(engine::Screen::width()), screenHeight(engine::Screen::height()) {}

void UIViewDrag::Start() {
  UIView = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(transform()));
  // Integer halves keep the box symmetric: a width of 1081 gives -540 to 540.
  minX = static_cast<float>(-(screenWidth / 2));
  maxX = static_cast<float>(screenWidth / 2);
  minY = static_cast<float>(-(screenHeight / 2));
  maxY = static_cast<float>(screenHeight / 2);
}

void UIViewDrag::OnBeginDrag(engine::PointerEventData& eventData) {
  engine::RectTransform* view = UIView.get();
  if (view == nullptr) return;
  auto point = engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(view, eventData.position,
                                                                                eventData.pressEventCamera());
  if (!point) return;
  beginDragPos = *point;
  offset = view->position() - *point;
  dragging_ = true;
  dragEnded_ = false;
}

void UIViewDrag::OnDrag(engine::PointerEventData& eventData) {
  engine::RectTransform* view = UIView.get();
  if (view == nullptr || dragEnded_) return;
  auto point = engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(view, eventData.position,
                                                                                eventData.pressEventCamera());
  if (!point) return;
  onDragPos = *point;
  view->SetPosition(*point + offset);
}

void UIViewDrag::Clamp() {
  engine::RectTransform* view = UIView.get();
  if (view == nullptr) return;
  const engine::Vector3 p = view->localPosition();
  view->SetLocalPosition(engine::Vector3(std::clamp(p.x, minX, maxX), std::clamp(p.y, minY, maxY), p.z));
}

void UIViewDrag::OnEndDrag(engine::PointerEventData&) {
  dragging_ = false;
  if (dragEnded_) {
    dragEnded_ = false;
    return;
  }
  Clamp();
}

void UIViewDrag::OnDisable() {
  if (!dragging_) return;
  dragging_ = false;
  dragEnded_ = true;
  Clamp();
}

}  // namespace vantaro
