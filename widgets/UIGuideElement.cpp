/*
 * Registers the component and binds its three data fields to names; nothing here acts on their
 * values.
 */
#include "widgets/UIGuideElement.h"

#include "engine/scene/ComponentRegistry.h"

namespace vantaro {

ENGINE_COMPONENT(UIGuideElement);

void UIGuideElement::DeclareFields(engine::FieldList<UIGuideElement>& f) {
  f("guideId", &UIGuideElement::guideId)("elementType", &UIGuideElement::elementType)(
      "elementParam", &UIGuideElement::elementParam);
}

}  // namespace vantaro
