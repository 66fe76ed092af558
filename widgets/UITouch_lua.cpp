/*
 * Registers five component types with the script state, giving each a different degree of access.
 * Scripts can add handlers to UITouch or set those of MouseEventTrigger, while the remaining three
 * are known by type only.
 */
#include "script/Registrar.h"
#include "engine/ui/EventData.h"
#include "widgets/MouseEventTrigger.h"
#include "widgets/MyUIDragHelper.h"
#include "widgets/MyUIReSizeHelper.h"
#include "widgets/UITouch.h"
#include "widgets/UIViewDrag.h"

namespace vantaro {

void RegisterUITouchLua(script::State& state) {
  // The callback lists themselves are not exposed, so a script can append a handler but not read
  // or clear the lists.
  script::Class<UITouch>(state, "UITouch")
      .Base<engine::MonoBehaviour>()
      .Method("SetBeginDragAction", &UITouch::SetBeginDragAction)
      .Method("SetDragAction", &UITouch::SetDragAction)
      .Method("SetEndDragAction", &UITouch::SetEndDragAction)
      .Method("SetOnPointerDownAction", &UITouch::SetOnPointerDownAction)
      .Method("SetOnPointerUpAction", &UITouch::SetOnPointerUpAction);
  // Here the callbacks are plain fields, which a script accesses directly by name.
  script::Class<MouseEventTrigger>(state, "MouseEventTrigger")
      .Base<engine::MonoBehaviour>()
      .Field("onMouseDown", &MouseEventTrigger::onMouseDown)
      .Field("onMouseUp", &MouseEventTrigger::onMouseUp);
  // Configured on scene objects; no members for scripts.
  script::Class<UIViewDrag>(state, "UIViewDrag").Base<engine::MonoBehaviour>();
  script::Class<MyUIDragHelper>(state, "MyUIDragHelper").Base<engine::MonoBehaviour>();
  script::Class<MyUIReSizeHelper>(state, "MyUIReSizeHelper").Base<engine::MonoBehaviour>();
}

}  // namespace vantaro
