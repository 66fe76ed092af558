/*
 * Registers two component types with the script state, one method each; scripts reach UISafeFit's
 * Fit only through Recovery(false).
 */
#include "script/Registrar.h"
#include "widgets/AdaptiveFullScreen.h"
#include "widgets/UISafeFit.h"

namespace vantaro {

void RegisterUISafeFitLua(script::State& state) {
  script::Class<UISafeFit>(state, "UISafeFit").Base<engine::MonoBehaviour>().Method("Recovery", &UISafeFit::Recovery);
  script::Class<AdaptiveFullScreen>(state, "AdaptiveFullScreen")
      .Base<engine::MonoBehaviour>()
      .Method("SetImageSize", &AdaptiveFullScreen::SetImageSize);
}

}  // namespace vantaro
