#pragma once
// Button: runs its onClick listeners when it is clicked (pressed and released on it) while it
// takes input.
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  using ButtonClickedEvent = UIEvent<>;

  std::string typeName() const override { return "Button"; }
  static void DeclareFields(FieldList<Button>& f);

  ButtonClickedEvent onClick;

  void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
