/*
 * Registers four widget components with the script state, so that scripts can use them by class
 * name. Each registration names its base class, through which the inherited members are reached.
 */
#include "script/Registrar.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ScrollRect.h"
#include "widgets/DragEnhanceView.h"
#include "widgets/FlipAnimation.h"
#include "widgets/UGUIEnhanceItem.h"
#include "widgets/UIScrollEventSync.h"

namespace vantaro {

void RegisterFlipAnimationLua(script::State& state) {
  script::Class<FlipAnimation>(state, "FlipAnimation")
      .Base<engine::MonoBehaviour>()
      .Method("Play",
              [](FlipAnimation& f, std::optional<FlipAnimation::Done> flip, std::optional<FlipAnimation::Done> all,
                 std::optional<float> delay) {
                // Scripts may leave out any of the three arguments. A missing callback becomes an
                // empty one, which Play tests for and skips, and a missing delay becomes 0.
                f.Play(flip.value_or(FlipAnimation::Done{}), all.value_or(FlipAnimation::Done{}), delay.value_or(0.0f));
              })
      .Field("duration", &FlipAnimation::duration);
  script::Class<DragEnhanceView>(state, "DragEnhanceView")
      .Base<engine::MonoBehaviour>()
      .Method("SetScrollView", &DragEnhanceView::SetScrollView)
      .Method("OnBeginDrag", &DragEnhanceView::OnBeginDrag)
      .Method("OnDrag", &DragEnhanceView::OnDrag)
      .Method("OnEndDrag", &DragEnhanceView::OnEndDrag);
  script::Class<UGUIEnhanceItem>(state, "UGUIEnhanceItem")
      .Base<engine::EnhanceItem>()
      .Method("SetAction", &UGUIEnhanceItem::SetAction)
      .Method("SetItemDepth", &UGUIEnhanceItem::SetItemDepth)
      .Method("SetSelectState", &UGUIEnhanceItem::SetSelectState);
  // Adds no members of its own, so scripts get just what MonoBehaviour offers.
  script::Class<UIScrollEventSync>(state, "UIScrollEventSync").Base<engine::MonoBehaviour>();
}

}  // namespace vantaro
