#include "widgets/UIScrollEventSync.h"

#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/ScrollRect.h"

namespace vantaro {


void UIScrollEventSync::DeclareFields(engine::FieldList<UIScrollEventSync>& f) {
  f("parentScrollRect", &UIScrollEventSync::parentScrollRect)("selfScrollRect", &UIScrollEventSync::selfScrollRect)(
      "needVertical", &UIScrollEventSync::needVertical)("needHorizontal", &UIScrollEventSync::needHorizontal)(
      "needBothScroll", &UIScrollEventSync::needBothScroll);
}

void UIScrollEventSync::Start() {
  // A configured outer area wins; the search by fixed path is only the fallback, and its result is
  // logged either way.
  if (parentScrollRect.get() == nullptr) {
    engine::GameObject* found = engine::GameObject::Find(kParentPath);
    engine::Log::Info(std::string("UIScrollEventSync parent: ") + (found ? found->name() : "null"));
    if (found != nullptr) parentScrollRect = engine::Ref<engine::ScrollRect>(found->GetComponent<engine::ScrollRect>());
  }
  if (selfScrollRect.get() == nullptr) selfScrollRect = engine::Ref<engine::ScrollRect>(GetComponent<engine::ScrollRect>());
  // The switches as configured, whichever way the own area was found, so that restoring them
  // never turns the own area off.
  if (const engine::ScrollRect* self = selfScrollRect.get()) {
    // Must be read before a drag is handed out, since that clears both switches.
    selfVer = self->vertical;
    selfHor = self->horizontal;
  }
}

void UIScrollEventSync::RestoreSelf() {
  if (engine::ScrollRect* self = selfScrollRect.get()) {
    self->vertical = selfVer;
    self->horizontal = selfHor;
  }
}

void UIScrollEventSync::OnBeginDrag(engine::PointerEventData& eventData) {
  engine::ScrollRect* outer = parentScrollRect.get();
  if (outer == nullptr) return;
  // With only needHorizontal set, a first delta of x = 6 goes to the outer area, while 5 or -6
  // stays with the own one. With neither flag set, each drag stays.
  const bool toOuter = (needHorizontal && needVertical) ||
                       (needHorizontal && !needVertical && eventData.delta.x > kDirectionThreshold) ||
                       (needVertical && !needHorizontal && eventData.delta.y > kDirectionThreshold);
  if (toOuter) {
    isStart = true;
    // The outer area needs this begin event itself, because the later drag and end events are
    // passed on only after it.
    outer->OnBeginDrag(eventData);
    if (!needBothScroll) {
      if (engine::ScrollRect* self = selfScrollRect.get()) {
        self->vertical = false;
        self->horizontal = false;
      }
    }
  } else {
    isStart = false;
    RestoreSelf();
  }
}

void UIScrollEventSync::OnDrag(engine::PointerEventData& eventData) {
  // isStart keeps the outer area from receiving drag steps for which it never got a begin.
  if (engine::ScrollRect* outer = parentScrollRect.get(); outer != nullptr && isStart) outer->OnDrag(eventData);
}

void UIScrollEventSync::OnEndDrag(engine::PointerEventData& eventData) {
  engine::ScrollRect* outer = parentScrollRect.get();
  if (outer == nullptr) return;
  if (isStart) outer->OnEndDrag(eventData);
  else RestoreSelf();
}

}  // namespace vantaro
