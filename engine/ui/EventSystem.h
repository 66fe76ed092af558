#pragma once
// EventSystem: turns the pointers (the mouse, or the touches when there are any) into UI events,
// once per frame in the frame's UIEvents phase, while an EventSystem is enabled.
//
// Ray casts: every root canvas's graphics (raycastTarget set, active, inside their rectangle as the
// canvas's event camera sees it, not under a canvas group that lets rays pass), later-drawn first
// (sibling order), higher sortingOrder first; then colliders seen by the cameras that carry a
// PhysicsRaycaster, nearest first. The first hit is the object under the pointer.
//
// Events, each to the nearest handler up the hierarchy of the hit: enter/exit (to every object
// entered or left), down, up, click (down and up on the same handler), initialize-potential-drag
// (at the press, to the drag handler), begin-drag once the pointer has moved pixelDragThreshold
// pixels from the press (at its first movement when a handler cleared useDragThreshold), drag,
// end-drag; a drag that starts ends the press without a click (unless the pressed object is the
// dragged one); a
// press selects the nearest select handler (ISelectHandler) and update-selected goes to the
// selected object every frame. (Mouse events of colliders: MouseEvents.h.)
#include <map>
#include <memory>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/ui/EventData.h"

namespace engine {

// One pointer as the event system reads it for a frame.
struct PointerSample {
  int id = -1;  // -1 the mouse's primary button, otherwise a finger id
  Vector2 position;
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  bool held = false;      // is down (also in the frame it went down)
  bool removed = false;   // a touch that ends with this frame
};

// Put on a camera's object: the event system casts pointer rays into the colliders it sees.
class PhysicsRaycaster : public MonoBehaviour {
 public:
  std::string typeName() const override { return "PhysicsRaycaster"; }
  static void DeclareFields(FieldList<PhysicsRaycaster>& f);
  int eventMask = -1;
};

class EventSystem : public MonoBehaviour {
 public:
  std::string typeName() const override { return "EventSystem"; }
  static void DeclareFields(FieldList<EventSystem>& f);

  // The enabled event system (the most recently enabled one), or null.
  static EventSystem* current();

  int pixelDragThreshold = 10;

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Deselects the old object (IDeselectHandler) and selects the new one (ISelectHandler).
  void SetSelectedGameObject(GameObject* object);
  void SetSelectedGameObject(GameObject* object, BaseEventData& data);
  // Whether the pointer (-1 the mouse) is over an object with a UI graphic.
  bool IsPointerOverGameObject(int pointerId = -1) const;

  // Every hit under the event's position, best first.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

  // One frame of pointer processing (the frame hook calls it with the input's pointers).
  void Process(const std::vector<PointerSample>& pointers);
  // The pointers as the input reports them this frame. Once a finger has been seen, the mouse
  // that the touches drive is not read as a pointer of its own.
  std::vector<PointerSample> ReadInput();

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct PointerState {
    PointerEventData data;
  };

  // Handlers may disable or destroy the system: each step below returns false once it has, and
  // then touches neither the system nor the pointer table again.
  bool ProcessPointer(const PointerSample& sample, PointerState& state);
  static GameObject* Over(const PointerEventData& data);
  bool ProcessPress(PointerEventData& data);
  bool ProcessRelease(PointerEventData& data);
  bool ProcessDrag(PointerEventData& data);
  bool HandleEnterExit(PointerEventData& data, GameObject* enter);

  // Shared so that a pointer's record outlives a handler that clears the table (OnDisable).
  std::map<int, std::shared_ptr<PointerState>> pointers_;
  uint64_t disables_ = 0;  // counts OnDisable, so that a handler switching the system off ends the pass
  // Whether `self` is alive and has not been disabled since `disables` was read from it.
  static bool Still(const Ref<EventSystem>& self, uint64_t disables);
  Ref<GameObject> selected_;
  int hook_ = 0;
  bool touchSeen_ = false;
};

}  // namespace engine
