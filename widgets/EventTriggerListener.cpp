#include "widgets/EventTriggerListener.h"

#include "engine/log/Log.h"

namespace vantaro {

EventTriggerListener* EventTriggerListener::Get(engine::GameObject* go) {
  if (!go) {
    engine::Log::Error("EventTriggerListener_go_is_NULL");
    return nullptr;
  }
  // Reusing the listener keeps callbacks that were set earlier, and repeated calls for one object
  // add no second component.
  if (auto* existing = go->GetComponent<EventTriggerListener>()) return existing;
  return go->AddComponent<EventTriggerListener>();
}

void EventTriggerListener::OnPointerClick(engine::PointerEventData& eventData) {
  if (clickEnded_) {  // the click of a press that a switch-off ended
    clickEnded_ = false;
    return;
  }
  onClick.Invoke(gameObject(), eventData);
}

void EventTriggerListener::OnPointerDown(engine::PointerEventData& eventData) {
  isOnDown = true;
  pressEnded_ = false;
  clickEnded_ = false;
  pressData_ = eventData;
  onDown.Invoke(gameObject(), eventData);
}

void EventTriggerListener::OnPointerEnter(engine::PointerEventData& eventData) { onEnter.Invoke(gameObject(), eventData); }

void EventTriggerListener::OnPointerExit(engine::PointerEventData& eventData) { onExit.Invoke(gameObject(), eventData); }

void EventTriggerListener::OnPointerUp(engine::PointerEventData& eventData) {
  if (pressEnded_) {
    pressEnded_ = false;
    clickEnded_ = true;  // the event system follows this release with its click
    return;
  }
  isOnDown = false;
  onUp.Invoke(gameObject(), eventData);
}

void EventTriggerListener::OnBeginDrag(engine::PointerEventData& eventData) {
  dragging_ = true;
  dragEnded_ = false;
  dragData_ = eventData;
  onBeginDrag.Invoke(gameObject(), eventData);
}

void EventTriggerListener::OnDrag(engine::PointerEventData& eventData) {
  if (dragEnded_) return;
  dragData_ = eventData;
  onDrag.Invoke(gameObject(), eventData);
}

void EventTriggerListener::OnEndDrag(engine::PointerEventData& eventData) {
  if (dragEnded_) {
    dragEnded_ = false;
    return;
  }
  dragging_ = false;
  onEndDrag.Invoke(gameObject(), eventData);
}

void EventTriggerListener::OnSelect(engine::BaseEventData& eventData) { onSelect.Invoke(gameObject(), eventData); }

void EventTriggerListener::OnUpdateSelected(engine::BaseEventData& eventData) {
  onUpdateSelect.Invoke(gameObject(), eventData);
}

void EventTriggerListener::OnDisable() {
  const bool pressed = isOnDown;
  const bool dragging = dragging_;
  isOnDown = false;
  dragging_ = false;
  pressEnded_ = pressed;
  dragEnded_ = dragging;
  if (destroying() || (!pressed && !dragging)) return;
  // In the order of a release: the press ends, then the drag. A callback may destroy the relay:
  // what the second call needs is taken first and the relay checked through its handle.
  engine::PointerEventData press = pressData_;
  engine::PointerEventData drag = dragData_;
  const engine::Ref<EventTriggerListener> self(this);
  engine::GameObject* go = gameObject();
  if (pressed) onUp.Invoke(go, press);
  if (dragging && self && !destroying()) onEndDrag.Invoke(gameObject(), drag);
}

void EventTriggerListener::Update() {
  if (isOnDown && !onDowning.empty()) {
    Held held = onDowning;  // the callback may replace the field
    held();
  }
}

}  // namespace vantaro
