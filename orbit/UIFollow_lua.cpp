/*
 * Binds the label follower's three control methods for scripts; its references are not bound, so
 * scripts supply them through Init.
 */
#include "orbit/UIFollow.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterUIFollowLua(script::State& state) {
  script::Class<UIFollow>(state, "UIFollow")
      .Base<engine::MonoBehaviour>()
      .Method("Init", &UIFollow::Init)
      .Method("SetIsActive", &UIFollow::SetIsActive)
      .Method("SetIsShow", &UIFollow::SetIsShow);
}

}  // namespace vantaro
