#pragma once
// Canvas: the root of a UI tree. A root canvas lays its RectTransform out over the screen:
//   ScreenSpaceOverlay  canvas units are screen pixels divided by the scale factor; the canvas lies
//                       in the plane z = 0 with its lower-left corner at the screen's.
//   ScreenSpaceCamera   the canvas fills the view of `worldCamera`, `planeDistance` in front of it,
//                       facing it (without a camera it behaves as an overlay).
//   WorldSpace          the canvas is placed like any object.
// The scale factor comes from a CanvasScaler on the same object (reference 1920 x 1080), or is 1.
// A canvas below another canvas is a nested canvas: it takes no layout of its own.
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public MonoBehaviour {
 public:
  std::string typeName() const override { return "Canvas"; }
  static void DeclareFields(FieldList<Canvas>& f);

  RenderMode renderMode = RenderMode::ScreenSpaceCamera;
  Ref<Camera> worldCamera;
  float planeDistance = 100.0f;
  int sortingOrder = 0;

  RectTransform* rectTransform() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Canvas units per screen pixel's inverse: screen pixels per canvas unit.
  float scaleFactor() const;
  // The camera pointer events on this canvas are seen through (null for an overlay).
  Camera* eventCamera() const;

  // Lays a root canvas out for the current screen and camera (only what changed is touched).
  void Refresh();
  // Every enabled canvas on an active object, in creation order.
  static std::vector<Canvas*> allCanvases();
  static void RefreshAll();
  // The nearest enabled canvas on `object` or above it.
  static Canvas* Of(const GameObject* object);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Follows the screen and the camera every frame, before the frame is drawn.
  void LateUpdate() override;
};

}  // namespace engine
