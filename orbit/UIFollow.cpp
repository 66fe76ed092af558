/*
 * Places a label over a 3D object every frame and fades it when the object passes behind or in
 * front of the centre. Init has to run first, since Update is idle until it sets `isActive`.
 * SetIsShow starts every fade and ends the previous one, so `tweener` holds the latest fade.
 */
#include "orbit/UIFollow.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiTweens.h"
#include "tools/Tools.h"

namespace vantaro {

using engine::Vector2;
using engine::Vector3;

void UIFollow::Init(engine::GameObject* _target, engine::Camera* _worldCamera, engine::Camera* _uiCamera,
                    engine::GameObject* _centerObj, float _showDot, engine::RectTransform* _parentRectTrans) {
  targetObj = engine::Ref<engine::GameObject>(_target);
  worldCamera = engine::Ref<engine::Camera>(_worldCamera);
  uiCamera = engine::Ref<engine::Camera>(_uiCamera);
  centerObj = engine::Ref<engine::GameObject>(_centerObj);
  showDot = _showDot;
  parentRectTrans = engine::Ref<engine::RectTransform>(_parentRectTrans);
  isActive = true;
  // The group must exist before SetIsShow below, which starts no fade without one.
  auto* group = GetComponent<engine::CanvasGroup>();
  if (group == nullptr) group = gameObject()->AddComponent<engine::CanvasGroup>();
  canvasGroup = engine::Ref<engine::CanvasGroup>(group);
  rectTrans = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(transform()));
  // Placed before the fade starts, so the label doesn't appear at its old position.
  Place();
  SetIsShow(IsVisible());
}

bool UIFollow::IsVisible() const {
  const engine::GameObject* target = targetObj.get();
  const engine::GameObject* centre = centerObj.get();
  const engine::Camera* camera = worldCamera.get();
  if (target == nullptr || centre == nullptr || camera == nullptr) return false;
  const Vector3 view = camera->transform()->position() - centre->transform()->position();
  // With the camera at (0, 0, 10) and the centre at the origin, targets at (0, 0, 1), (1, 0, 0)
  // and (0, 0, -1) give 10, 0 and -10. The product grows with the camera's distance, so `showDot`
  // is no cosine: 5 asks here for a target z of at least 0.5.
  return Vector3::Dot(view, target->transform()->position()) >= showDot;
}

void UIFollow::Place() {
  engine::RectTransform* label = rectTrans.get();
  const engine::GameObject* target = targetObj.get();
  engine::RectTransform* parent = parentRectTrans.get();
  engine::Camera* camera = worldCamera.get();
  if (label == nullptr || target == nullptr || parent == nullptr || camera == nullptr) return;
  label->SetAnchoredPosition(Tools::World2UIPos(target->transform()->position(), parent, uiCamera.get(), camera));
}

void UIFollow::SetIsShow(bool b) {
  isShow = b;
  if (tweener) tweener->Kill();
  tweener.reset();
  engine::CanvasGroup* group = canvasGroup.get();
  if (group == nullptr) return;
  // The tween's target is the group, so it ends silently with the label; OnDestroy ends it when
  // only this component goes.
  const engine::Ref<engine::CanvasGroup> groupRef(group);
  const engine::Ref<UIFollow> self(this);
  if (b) {
    tweener = engine::DOFade(group, 1.0f, kFadeSeconds);
    tweener->OnComplete([groupRef] {
      if (engine::CanvasGroup* g = groupRef.get()) g->blocksRaycasts = true;
    });
  } else {
    tweener = engine::DOFade(group, 0.0f, kFadeSeconds);
    // Update stops placing a label once it is hidden, so the fade itself keeps it over its moving
    // target until it is gone.
    tweener->OnUpdate([self] {
      if (UIFollow* follow = self.get()) follow->Place();
    });
    // Only the end of the fade switches this, so a label fading out goes on catching pointer hits
    // if it did before.
    tweener->OnComplete([groupRef] {
      if (engine::CanvasGroup* g = groupRef.get()) g->blocksRaycasts = false;
    });
  }
}

void UIFollow::SetIsActive(bool b) {
  isActive = b;
  SetIsShow(b ? IsVisible() : false);
}

void UIFollow::Update() {
  if (!isActive) return;
  const bool visible = IsVisible();
  if (visible) {
    // Fades start on a change only; calling SetIsShow each frame would restart the fade again and
    // again.
    if (!isShow) SetIsShow(true);
    Place();
  } else if (isShow) {
    SetIsShow(false);
  }
}

void UIFollow::OnDestroy() {
  if (tweener) tweener->Kill();
  tweener.reset();
}

}  // namespace vantaro
