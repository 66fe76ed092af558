#pragma once
// What the event system hands to event handlers: the basic event record, the pointer event record
// and one ray-cast hit.
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Ref.h"
#include "engine/render/Camera.h"

namespace engine {

class GameObject;
class EventSystem;

// One hit of a ray cast: the object, how far along the ray, and the order among hits (higher
// first).
struct RaycastResult {
  Ref<GameObject> gameObject;
  float distance = 0.0f;
  Vector3 worldPosition;
  Vector3 worldNormal;
  Vector2 screenPosition;
  int depth = 0;          // draw order inside a canvas (later drawn = higher)
  int sortingOrder = 0;   // the canvas's sorting order
  bool isUi = false;      // a graphic (UI hits come before collider hits)
  Ref<Camera> eventCamera;

  bool isValid() const { return gameObject.get() != nullptr; }
  void Clear() { *this = RaycastResult(); }
};

class BaseEventData {
 public:
  virtual ~BaseEventData() = default;
  // A handler that marks the event used tells the sender it has been dealt with.
  void Use() { used_ = true; }
  void Reset() { used_ = false; }
  bool used() const { return used_; }
  GameObject* selectedObject() const;
  void SetSelectedObject(GameObject* object) const;

 private:
  bool used_ = false;
};

class PointerEventData : public BaseEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };

  int pointerId = -1;               // -1 for the left mouse button, the finger id for touches
  Vector2 position;                 // screen pixels now
  Vector2 delta;                    // movement since the previous event
  Vector2 pressPosition;            // where the press began
  Vector2 scrollDelta;
  InputButton button = InputButton::Left;
  int clickCount = 0;
  float clickTime = 0.0f;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  bool dragging = false;

  Ref<GameObject> pointerEnter;     // the object the pointer is over (its enter handler)
  Ref<GameObject> pointerPress;     // the object that took the press (its down or click handler)
  Ref<GameObject> rawPointerPress;  // the object hit by the press, handler or not
  Ref<GameObject> lastPress;
  Ref<GameObject> pointerDrag;      // the object receiving drag events
  Ref<GameObject> pointerClick;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  std::vector<Ref<GameObject>> hovered;  // every object with the pointer inside, outermost last

  Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera.get(); }
  Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera.get(); }
  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
  bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0.0f; }
};

}  // namespace engine
