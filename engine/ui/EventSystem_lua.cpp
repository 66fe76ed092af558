// The event system as scripts see it: EventSystem, BaseEventData, PointerEventData (constructible,
// so scripts can hand events to handlers themselves: button:OnPointerClick(PointerEventData()))
// and RaycastResult, plus the handlers of the bound controls.
#include <memory>
#include <optional>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "script/Lua.h"

namespace script::detail {

namespace {

using engine::BaseEventData;
using engine::EventSystem;
using engine::GameObject;
using engine::PointerEventData;
using engine::RaycastResult;

// Exposes one Ref<GameObject> member of the event as a read and write property. The getter
// resolves the reference on each read, so a destroyed object reads as null instead of a dangling
// pointer. The member pointer is captured by value because both lambdas outlive this call.
template <class C>
void BindObjectRef(C& c, const char* name, engine::Ref<GameObject> PointerEventData::*member) {
  c.Property(name, [member](const PointerEventData& d) { return (d.*member).get(); },
             [member](PointerEventData& d, GameObject* go) { d.*member = go; });
}

}  // namespace

void RegisterEventSystem(State& s) {
  // gameObject gets a getter only, which resolves the stored reference on each read; the plain
  // values are bound straight to their members.
  Class<RaycastResult>(s, "RaycastResult")
      .Property("gameObject", [](const RaycastResult& r) { return r.gameObject.get(); })
      .Field("distance", &RaycastResult::distance)
      .Field("worldPosition", &RaycastResult::worldPosition)
      .Field("worldNormal", &RaycastResult::worldNormal)
      .Field("screenPosition", &RaycastResult::screenPosition)
      .Field("depth", &RaycastResult::depth)
      .Field("sortingOrder", &RaycastResult::sortingOrder)
      .Property("isValid", &RaycastResult::isValid)
      .Method("Clear", &RaycastResult::Clear);

  // The constructor takes an event system or nothing and ignores it either way, so BaseEventData()
  // and BaseEventData(system) give the same fresh event.
  Class<BaseEventData>(s, "BaseEventData")
      .Constructor([](std::optional<EventSystem*>) { return std::make_shared<BaseEventData>(); })
      .Method("Use", &BaseEventData::Use)
      .Method("Reset", &BaseEventData::Reset)
      .Property("used", &BaseEventData::used)
      .Property("selectedObject", &BaseEventData::selectedObject, &BaseEventData::SetSelectedObject);

  Enum<PointerEventData::InputButton>(s, "InputButton", {{"Left", PointerEventData::InputButton::Left},
                                                         {"Right", PointerEventData::InputButton::Right},
                                                         {"Middle", PointerEventData::InputButton::Middle}});
  // Kept in a named variable, unlike the other classes here, so that the object references can be
  // added to it after the chain.
  Class<PointerEventData> pointer(s, "PointerEventData");
  pointer.Base<BaseEventData>()
      .Constructor([](std::optional<EventSystem*>) { return std::make_shared<PointerEventData>(); })
      .Field("pointerId", &PointerEventData::pointerId)
      .Field("position", &PointerEventData::position)
      .Field("delta", &PointerEventData::delta)
      .Field("pressPosition", &PointerEventData::pressPosition)
      .Field("scrollDelta", &PointerEventData::scrollDelta)
      .Field("button", &PointerEventData::button)
      .Field("clickCount", &PointerEventData::clickCount)
      .Field("clickTime", &PointerEventData::clickTime)
      .Field("eligibleForClick", &PointerEventData::eligibleForClick)
      .Field("useDragThreshold", &PointerEventData::useDragThreshold)
      .Field("dragging", &PointerEventData::dragging)
      .Field("pointerCurrentRaycast", &PointerEventData::pointerCurrentRaycast)
      .Field("pointerPressRaycast", &PointerEventData::pointerPressRaycast)
      .Property("enterEventCamera", &PointerEventData::enterEventCamera)
      .Property("pressEventCamera", &PointerEventData::pressEventCamera)
      .Property("hovered",
                [](const PointerEventData& d) {
                  // Builds a new list on every read and leaves out objects destroyed since they
                  // were entered. With three entries whose second is gone, the script gets two, so
                  // positions need not match those in d.hovered. Changing the returned list does
                  // not change the event.
                  std::vector<GameObject*> out;
                  for (const auto& h : d.hovered)
                    if (GameObject* go = h.get()) out.push_back(go);
                  return out;
                })
      .Method("IsPointerMoving", &PointerEventData::IsPointerMoving)
      .Method("IsScrolling", &PointerEventData::IsScrolling);
  // These six are held as Ref in the event, so they go through the helper rather than Field, which
  // would hand over the Ref itself.
  BindObjectRef(pointer, "pointerEnter", &PointerEventData::pointerEnter);
  BindObjectRef(pointer, "pointerPress", &PointerEventData::pointerPress);
  BindObjectRef(pointer, "rawPointerPress", &PointerEventData::rawPointerPress);
  BindObjectRef(pointer, "lastPress", &PointerEventData::lastPress);
  BindObjectRef(pointer, "pointerDrag", &PointerEventData::pointerDrag);
  BindObjectRef(pointer, "pointerClick", &PointerEventData::pointerClick);

  // SetSelectedGameObject needs a lambda to pick the one-argument overload of the two.
  // IsPointerOverGameObject needs one because a default argument is not part of a member pointer:
  // a call without an id is passed on as -1, the mouse.
  Class<EventSystem>(s, "EventSystem")
      .Base<engine::MonoBehaviour>()
      .StaticProperty("current", &EventSystem::current)
      .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
      .Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
      .Method("SetSelectedGameObject", [](EventSystem& e, GameObject* go) { e.SetSelectedGameObject(go); })
      .Method("IsPointerOverGameObject",
              [](const EventSystem& e, std::optional<int> id) { return e.IsPointerOverGameObject(id.value_or(-1)); })
      .Method("RaycastAll", [](const EventSystem& e, const PointerEventData& data) {
        // The C++ method fills a vector it is given; scripts get that vector as the return value
        // instead, best hit first and empty when nothing was hit.
        std::vector<RaycastResult> results;
        e.RaycastAll(data, results);
        return results;
      });
  // The mask starts at -1, which has every bit set.
  Class<engine::PhysicsRaycaster>(s, "PhysicsRaycaster")
      .Base<engine::MonoBehaviour>()
      .Field("eventMask", &engine::PhysicsRaycaster::eventMask);

  // A script that calls these handlers reaches the control directly, not through ExecuteEvents, so
  // the check there that the object is active and the behaviour enabled is not made on this path.
  Class<engine::Button>(s, "Button").Method("OnPointerClick", &engine::Button::OnPointerClick);
  Class<engine::Slider>(s, "Slider")
      .Method("OnPointerDown", &engine::Slider::OnPointerDown)
      .Method("OnDrag", &engine::Slider::OnDrag)
      .Method("OnInitializePotentialDrag", &engine::Slider::OnInitializePotentialDrag);
}

}  // namespace script::detail
