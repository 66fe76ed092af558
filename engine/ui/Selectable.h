#pragma once
// Selectable: the base of controls that take input (Button, Slider). A control takes input when it
// is interactable, active and enabled, and every canvas group above it is interactable.
#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"

namespace engine {

class Selectable : public MonoBehaviour {
 public:
  static void DeclareFields(FieldList<Selectable>& f);

  bool interactable = true;
  bool IsInteractable() const;

  // A control is a rectangle: an object that carries one gets a RectTransform.
  void Awake() override;

 protected:
  Selectable() = default;
};

}  // namespace engine
