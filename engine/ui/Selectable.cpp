/*
 * Makes sure a control's object has a RectTransform when it wakes, and answers whether the control
 * takes input from its own flag, its active state and its canvas groups.
 */
#include "engine/ui/Selectable.h"

#include "engine/json/Fields.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Selectable::DeclareFields(FieldList<Selectable>& f) { f("interactable", &Selectable::interactable); }

void Selectable::Awake() {
  if (dynamic_cast<RectTransform*>(transform()) == nullptr) gameObject()->AddComponent<RectTransform>();
}

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(gameObject());
}

}  // namespace engine
