#include "engine/ui/Selectable.h"

#include "engine/json/Fields.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Selectable::DeclareFields(FieldList<Selectable>& f) { f("interactable", &Selectable::interactable); }

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(gameObject());
}

}  // namespace engine
