/*
 * Binds two widgets in one function, so registering CircleLayoutGroup also brings in ScrollCircle.
 */
#include "script/Registrar.h"
#include "engine/ui/EventData.h"
#include "widgets/CircleLayoutGroup.h"
#include "widgets/ScrollCircle.h"

namespace vantaro {

// Both components are configured on scene objects; scripts reach their own operations.
void RegisterCircleLayoutGroupLua(script::State& state) {
  using C = CircleLayoutGroup;
  // SetLayout takes its start and step in radians, unlike the degree fields, and the next layout
  // pass replaces whatever a direct call has placed.
  script::Class<C>(state, "CircleLayoutGroup")
      .Base<engine::MonoBehaviour>()
      .Method("CalculateRadial", &C::CalculateRadial)
      .Method("Hypodispersion", &C::Hypodispersion)
      .Method("Sector", &C::Sector)
      .Method("SetLayout", &C::SetLayout);
  script::Class<ScrollCircle>(state, "ScrollCircle")
      .Base<engine::ScrollRect>()
      .Method("OnBeginDrag", &ScrollCircle::OnBeginDrag)
      .Method("OnDrag", &ScrollCircle::OnDrag)
      .Method("OnEndDrag", &ScrollCircle::OnEndDrag);
}

}  // namespace vantaro
