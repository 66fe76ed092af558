#pragma once
// UIMirror: flips the graphics of a UI object left to right about its rectangle's pivot when
// `horizontal` is set. Layout and hit testing are unchanged; the renderer applies the flip.
#include "engine/json/Fields.h"
#include "engine/object/Component.h"

namespace engine {

class UIMirror : public Component {
 public:
  static void DeclareFields(FieldList<UIMirror>& f) { f("horizontal", &UIMirror::horizontal); }
  bool horizontal = false;
};

}  // namespace engine
