/*
 * Declares by name the three plain values this data-only component carries, so stored field data
 * can fill them.
 */
#include "widgets/UIGuideElement.h"

#include "engine/scene/ComponentRegistry.h"

namespace vantaro {


void UIGuideElement::DeclareFields(engine::FieldList<UIGuideElement>& f) {
  f("guideId", &UIGuideElement::guideId)("elementType", &UIGuideElement::elementType)(
      "elementParam", &UIGuideElement::elementParam);
}

}  // namespace vantaro
