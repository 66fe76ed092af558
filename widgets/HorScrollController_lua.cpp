/*
 * Exposes the pager and the list scaling component to scripts, which can supply pages, request
 * moves and receive the pager's move callbacks.
 */
#include "script/Registrar.h"
#include "engine/object/GameObject.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "widgets/HorScrollController.h"
#include "widgets/HorizontalScrollScaleCtrl.h"

namespace vantaro {

void RegisterHorScrollControllerLua(script::State& state) {
  using H = HorScrollController;
  // Writing curIndex goes through SetCurIndex, so the value is clamped but no glide starts;
  // MoveToPage is the call that also moves the strip. The callback fields hold one callback each.
  script::Class<H>(state, "HorScrollController")
      .Base<engine::MonoBehaviour>()
      .Method("SetItems", &H::SetItems)
      .Method("MoveToPage", &H::MoveToPage)
      .Method("OnBeginDrag", &H::OnBeginDrag)
      .Method("OnDrag", &H::OnDrag)
      .Method("OnEndDrag", &H::OnEndDrag)
      .Field("m_items", &H::m_items)
      .Field("selfCanDrag", &H::selfCanDrag)
      .Field("startIndex", &H::startIndex)
      .Field("s_rect", &H::s_rect)
      .Field("minMaxIndex", &H::minMaxIndex)
      .Field("OnMoveHandler", &H::OnMoveHandler)
      .Field("OnMoveEndHandler", &H::OnMoveEndHandler)
      .Property("curIndex", &H::curIndex, &H::SetCurIndex);
  script::Class<HorizontalScrollScaleCtrl>(state, "HorizontalScrollScaleCtrl")
      .Base<engine::MonoBehaviour>()
      .Method("SetIsScaler", &HorizontalScrollScaleCtrl::SetIsScaler);
}

}  // namespace vantaro
