#pragma once
// UIFollow: keeps a label (a name tag, an info marker) over a 3D object and fades it in while the
// object faces the camera, out while it is behind the Earth. The label sits in `parentRectTrans`'s
// space at the screen point of its target; its canvas group catches pointer hits only once it has
// fully faded in.
//
// Visibility: (camera position - centre position) . (target position) >= showDot, all in world
// space; with the Earth's centre at the origin this holds on the hemisphere facing the camera, and
// `showDot` sets how close to the limb a label stays visible (0: up to the limb).
#include <memory>

#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class Camera;
class CanvasGroup;
class RectTransform;
}  // namespace engine

namespace vantaro {

class UIFollow : public engine::MonoBehaviour {
 public:
  static constexpr float kFadeSeconds = 0.2f;

  engine::Ref<engine::GameObject> targetObj;
  engine::Ref<engine::Camera> worldCamera;
  engine::Ref<engine::Camera> uiCamera;
  engine::Ref<engine::GameObject> centerObj;
  float showDot = 0.0f;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::RectTransform> rectTrans;
  engine::Ref<engine::RectTransform> parentRectTrans;
  bool isActive = false;
  bool isShow = false;
  std::shared_ptr<engine::Tween> tweener;

  // Starts following `_target`. The label's own object gets a canvas group when it has none.
  void Init(engine::GameObject* _target, engine::Camera* _worldCamera, engine::Camera* _uiCamera,
            engine::GameObject* _centerObj, float _showDot, engine::RectTransform* _parentRectTrans);
  // Following on or off; off hides the label, on shows it if its target is visible.
  void SetIsActive(bool b);
  // Fades the label in or out over 0.2 s, stopping the fade that is playing.
  void SetIsShow(bool b);

  // Whether the target faces the camera (false while anything it needs is missing).
  bool IsVisible() const;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  // Puts the label over its target.
  void Place();
};

}  // namespace vantaro
