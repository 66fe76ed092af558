/*
 * Puts the widget component types into the engine's component registry, one static Register call
 * per type. The calls take no instance and return nothing used here, so the registry is the only
 * state touched. RegisterWidgetsLua runs this function before it binds script classes.
 */
#include "engine/scene/ComponentRegistry.h"
#include "widgets/EventTriggerListener.h"
#include "widgets/MouseEventTrigger.h"
#include "widgets/MyUIDragHelper.h"
#include "widgets/MyUIReSizeHelper.h"
#include "widgets/UITouch.h"
#include "widgets/UIViewDrag.h"
#include "widgets/AdaptiveFullScreen.h"
#include "widgets/CircleLayoutGroup.h"
#include "widgets/ClickEffect.h"
#include "widgets/DragEnhanceView.h"
#include "widgets/FlipAnimation.h"
#include "widgets/HorScrollController.h"
#include "widgets/HorizontalScrollScaleCtrl.h"
#include "widgets/InputItemController.h"
#include "widgets/ScrollCircle.h"
#include "widgets/UGUIEnhanceItem.h"
#include "widgets/UIGuideElement.h"
#include "widgets/UISafeFit.h"
#include "widgets/UIScrollEventSync.h"
#include "widgets/VcCodeController.h"
#include "widgets/TypeWriterText.h"
#include "widgets/register_lua.h"

namespace vantaro {

void RegisterWidgetComponents() {
  // These two calls pass a string as well as the type. The literal doesn't follow a rename of the
  // C++ class, so the two can drift apart unless both are edited.
  engine::ComponentRegistry::Register<EventTriggerListener>("EventTriggerListener");
  engine::ComponentRegistry::Register<TypeWriterText>("TypeWriterText");
  // From here on only the type is given, so no name is spelled out at the call. A new widget needs
  // its header included above as well as a line here.
  engine::ComponentRegistry::Register<UIViewDrag>();
  engine::ComponentRegistry::Register<MyUIDragHelper>();
  engine::ComponentRegistry::Register<MyUIReSizeHelper>();
  engine::ComponentRegistry::Register<UITouch>();
  engine::ComponentRegistry::Register<MouseEventTrigger>();
  engine::ComponentRegistry::Register<HorScrollController>();
  engine::ComponentRegistry::Register<HorizontalScrollScaleCtrl>();
  engine::ComponentRegistry::Register<CircleLayoutGroup>();
  engine::ComponentRegistry::Register<ScrollCircle>();
  engine::ComponentRegistry::Register<UIScrollEventSync>();
  engine::ComponentRegistry::Register<DragEnhanceView>();
  engine::ComponentRegistry::Register<UGUIEnhanceItem>();
  engine::ComponentRegistry::Register<FlipAnimation>();
  engine::ComponentRegistry::Register<UISafeFit>();
  engine::ComponentRegistry::Register<AdaptiveFullScreen>();
  engine::ComponentRegistry::Register<VcCodeController>();
  engine::ComponentRegistry::Register<InputItemController>();
  engine::ComponentRegistry::Register<ClickEffect>();
  engine::ComponentRegistry::Register<UIGuideElement>();
}

}  // namespace vantaro
