/*
 * Gives scripts the connector line's two methods and its ends; assigning an end directly skips the
 * resizing and start of tracking that SetPoint does.
 */
#include "orbit/UIContentLine.h"
#include "engine/object/Transform.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterUIContentLineLua(script::State& state) {
  script::Class<UIContentLine>(state, "UIContentLine")
      .Base<engine::MonoBehaviour>()
      .Method("SetPoint", &UIContentLine::SetPoint)
      .Method("PlayAnim", &UIContentLine::PlayAnim)
      .Field("point1", &UIContentLine::point1)
      .Field("point2", &UIContentLine::point2);
}

}  // namespace vantaro
