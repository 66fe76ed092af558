/*
 * Runs the onClick listeners on a left click while the button is interactable, and declares only
 * the fields of Selectable.
 */
#include "engine/ui/Button.h"

#include "engine/json/Fields.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {


void Button::DeclareFields(FieldList<Button>& f) { f.Inherit<Selectable>(); }

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace engine
