/*
 * Declares the stored fields of a layout element, each under its member's own name: whether layout
 * skips it, its minimum, preferred and flexible sizes, and its priority.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/json/Fields.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {


void LayoutElement::DeclareFields(FieldList<LayoutElement>& f) {
  f("ignoreLayout", &LayoutElement::ignoreLayout)("minWidth", &LayoutElement::minWidth)(
      "minHeight", &LayoutElement::minHeight)("preferredWidth", &LayoutElement::preferredWidth)(
      "preferredHeight", &LayoutElement::preferredHeight)("flexibleWidth", &LayoutElement::flexibleWidth)(
      "flexibleHeight", &LayoutElement::flexibleHeight)("layoutPriority", &LayoutElement::layoutPriority);
}

}  // namespace engine
