/*
 * Checks for a press once per frame and answers it with a sound and a short-lived copy of a
 * template object. The press position passes through `point`, which keeps its previous value when
 * there is no canvas or the conversion yields nothing.
 */
#include "widgets/ClickEffect.h"

#include <string>

#include "core/AudioManager.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace vantaro {


void ClickEffect::DeclareFields(engine::FieldList<ClickEffect>& f) {
  f("parent", &ClickEffect::parent)("effect", &ClickEffect::effect)("UICanvas", &ClickEffect::UICanvas)(
      "desTime", &ClickEffect::desTime);
}

void ClickEffect::Update() {
  if (!engine::Input::GetMouseButtonDown(0)) return;
  const engine::Vector3 p = engine::Input::mousePosition();
  if (engine::Canvas* canvas = UICanvas.get()) {
    if (auto local = engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            canvas->rectTransform(), engine::Vector2(p.x, p.y), canvas->eventCamera()))
      point = *local;
  }
  // Comes before the template check, so the cue plays even when no effect is set.
  AudioManager::Instance()->PlayEvent(std::string(AudioManager::kButtonCue));
  const engine::GameObject* templ = effect.get();
  if (templ == nullptr) return;
  engine::GameObject* shown = engine::Object::Instantiate(templ, parent.get());
  if (shown == nullptr) return;
  // Lets the template itself stay inactive in the scene.
  shown->SetActive(true);
  if (auto* rect = dynamic_cast<engine::RectTransform*>(shown->transform())) rect->SetAnchoredPosition(point);
  // Each copy has its own delay, so quick presses can show several at once.
  engine::Object::Destroy(shown, desTime);
}

}  // namespace vantaro
