/*
 * Exposes EventTriggerListener to scripts: the static Get, the callback lists, the add and remove
 * methods, and the event handlers themselves. A script typically calls Get for an object, then
 * adds callbacks either on a list field or through the matching method, and both routes reach the
 * same list. Events then run from the relay's handlers into those lists. The held callback
 * differs, being a single slot and not a list.
 */
#include "script/Registrar.h"
#include "widgets/EventTriggerListener.h"

namespace vantaro {

// Script names are plain strings tied to member pointers, so renaming a C++ member leaves scripts
// working as long as its string stays.
void RegisterEventTriggerListenerLua(script::State& state) {
  using E = EventTriggerListener;
  // Two names need care: AddOnDragOutEvent feeds onEndDrag, and onBeginDrag has no add or remove
  // method, so scripts reach it through the field. AddOnDowning replaces the previous callback.
  script::Class<E>(state, "EventTriggerListener")
      .Base<engine::MonoBehaviour>()
      .StaticMethod("Get", &E::Get)
      .Field("onClick", &E::onClick)
      .Field("onDown", &E::onDown)
      .Field("onEnter", &E::onEnter)
      .Field("onExit", &E::onExit)
      .Field("onUp", &E::onUp)
      .Field("onBeginDrag", &E::onBeginDrag)
      .Field("onDrag", &E::onDrag)
      .Field("onEndDrag", &E::onEndDrag)
      .Field("onDowning", &E::onDowning)
      .Field("onSelect", &E::onSelect)
      .Field("onUpdateSelect", &E::onUpdateSelect)
      .Field("isOnDown", &E::isOnDown)
      .Method("AddOnClickEvent", &E::AddOnClickEvent)
      .Method("RemoveOnClickEvent", &E::RemoveOnClickEvent)
      .Method("AddOnDownEvent", &E::AddOnDownEvent)
      .Method("RemoveOnDownEvent", &E::RemoveOnDownEvent)
      .Method("AddOnEnterEvent", &E::AddOnEnterEvent)
      .Method("RemoveOnEnterEvent", &E::RemoveOnEnterEvent)
      .Method("AddOnExitEvent", &E::AddOnExitEvent)
      .Method("RemoveOnExitEvent", &E::RemoveOnExitEvent)
      .Method("AddOnUpEvent", &E::AddOnUpEvent)
      .Method("RemoveOnUpEvent", &E::RemoveOnUpEvent)
      .Method("AddOnDragEvent", &E::AddOnDragEvent)
      .Method("RemoveOnDragEvent", &E::RemoveOnDragEvent)
      .Method("AddOnDragOutEvent", &E::AddOnDragOutEvent)
      .Method("RemoveOnDragOutEvent", &E::RemoveOnDragOutEvent)
      .Method("AddOnSelectEvent", &E::AddOnSelectEvent)
      .Method("RemoveOnSelectEvent", &E::RemoveOnSelectEvent)
      .Method("AddOnUpdateSelectEvent", &E::AddOnUpdateSelectEvent)
      .Method("RemoveOnUpdateSelectEvent", &E::RemoveOnUpdateSelectEvent)
      .Method("AddOnDowning", &E::AddOnDowning)
      .Method("OnPointerClick", &E::OnPointerClick)
      .Method("OnPointerDown", &E::OnPointerDown)
      .Method("OnPointerEnter", &E::OnPointerEnter)
      .Method("OnPointerExit", &E::OnPointerExit)
      .Method("OnPointerUp", &E::OnPointerUp)
      .Method("OnBeginDrag", &E::OnBeginDrag)
      .Method("OnDrag", &E::OnDrag)
      .Method("OnEndDrag", &E::OnEndDrag)
      .Method("OnSelect", &E::OnSelect)
      .Method("OnUpdateSelected", &E::OnUpdateSelected);
}

}  // namespace vantaro
