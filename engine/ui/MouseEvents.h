#pragma once
// Mouse events of scene objects with colliders: a component that implements IMouseHandler hears
// when a press of the primary pointer (the mouse's button 0, or the first finger) starts on its
// object's collider, each frame while that press is held, and when it ends. The collider under the
// pointer is found through the cameras from the highest depth down (their culling masks apply),
// independently of the UI. Delivered in the frame's UIEvents phase; the first handler that is
// constructed installs the delivery for the running engine.
namespace engine {

class GameObject;

class IMouseHandler {
 public:
  virtual ~IMouseHandler() = default;
  virtual void OnMouseDown() {}
  virtual void OnMouseDrag() {}
  virtual void OnMouseUp() {}
  // The release was over the same collider as the press.
  virtual void OnMouseUpAsButton() {}

 protected:
  IMouseHandler();
};

class MouseEvents {
 public:
  // The collider object under a screen point, or null.
  static GameObject* ColliderUnder(float x, float y);
  // The object that took the current press, or null.
  static GameObject* pressed();
};

}  // namespace engine
