/*
 * Passes UI events on to one callback field per kind of event, together with the game object and
 * the event data. Pointer down and up also switch a flag that Update reads to repeat onDowning
 * while the press lasts.
 */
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

void EventTriggerListener::OnPointerClick(engine::PointerEventData& eventData) { onClick.Invoke(gameObject(), eventData); }

void EventTriggerListener::OnPointerDown(engine::PointerEventData& eventData) {
  // Set before the callback runs, so onDown already sees the pressed state. Leaving the object
  // does not clear it; only OnPointerUp does.
  isOnDown = true;
  onDown.Invoke(gameObject(), eventData);
}

void EventTriggerListener::OnPointerEnter(engine::PointerEventData& eventData) { onEnter.Invoke(gameObject(), eventData); }

void EventTriggerListener::OnPointerExit(engine::PointerEventData& eventData) { onExit.Invoke(gameObject(), eventData); }

void EventTriggerListener::OnPointerUp(engine::PointerEventData& eventData) {
  isOnDown = false;
  onUp.Invoke(gameObject(), eventData);
}

void EventTriggerListener::OnBeginDrag(engine::PointerEventData& eventData) {
  onBeginDrag.Invoke(gameObject(), eventData);
}

void EventTriggerListener::OnDrag(engine::PointerEventData& eventData) { onDrag.Invoke(gameObject(), eventData); }

void EventTriggerListener::OnEndDrag(engine::PointerEventData& eventData) { onEndDrag.Invoke(gameObject(), eventData); }

void EventTriggerListener::OnSelect(engine::BaseEventData& eventData) { onSelect.Invoke(gameObject(), eventData); }

void EventTriggerListener::OnUpdateSelected(engine::BaseEventData& eventData) {
  onUpdateSelect.Invoke(gameObject(), eventData);
}

void EventTriggerListener::Update() {
  if (isOnDown && !onDowning.empty()) {
    Held held = onDowning;  // the callback may replace the field
    held();
  }
}

}  // namespace vantaro
