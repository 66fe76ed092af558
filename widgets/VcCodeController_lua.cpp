/*
 * Registers four component types with the script state. The code input and its boxes come with
 * methods, UIGuideElement with data fields only, and ClickEffect with no members of its own.
 */
#include "script/Registrar.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "widgets/ClickEffect.h"
#include "widgets/InputItemController.h"
#include "widgets/UIGuideElement.h"
#include "widgets/VcCodeController.h"

namespace vantaro {

void RegisterVcCodeControllerLua(script::State& state) {
  script::Class<InputItemController>(state, "InputItemController")
      .Base<engine::MonoBehaviour>()
      .Method("SetSelect", &InputItemController::SetSelect)
      .Method("SetNumber", &InputItemController::SetNumber);
  // Scripts hand in the callback through Init, as callBack is not a field here; the code reaches
  // them as that callback's argument.
  script::Class<VcCodeController>(state, "VcCodeController")
      .Base<engine::MonoBehaviour>()
      .Method("Init", &VcCodeController::Init)
      .Field("inputField", &VcCodeController::inputField)
      .Field("numItemList", &VcCodeController::numItemList);
  script::Class<ClickEffect>(state, "ClickEffect").Base<engine::MonoBehaviour>();
  // These are the same three names that the component declares for its stored fields.
  script::Class<UIGuideElement>(state, "UIGuideElement")
      .Base<engine::MonoBehaviour>()
      .Field("guideId", &UIGuideElement::guideId)
      .Field("elementType", &UIGuideElement::elementType)
      .Field("elementParam", &UIGuideElement::elementParam);
}

}  // namespace vantaro
