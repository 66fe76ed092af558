/*
 * Registers a narrower set of widget components: the scrolling, layout, animation, fitting and
 * input types, without the event, drag, resize, touch and typewriter ones.
 * RegisterWidgetComponents registers the same types in the same order, after seven others. Calling
 * both functions therefore passes each type here to Register twice.
 */
#include "engine/scene/ComponentRegistry.h"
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
#include "widgets/register_lua.h"

namespace vantaro {

void RegisterWidgetsComponents() {
  using engine::ComponentRegistry;
  // No call here passes a name string; EventTriggerListener and TypeWriterText, the two types
  // registered with one, are left to RegisterWidgetComponents.
  ComponentRegistry::Register<HorScrollController>();
  ComponentRegistry::Register<HorizontalScrollScaleCtrl>();
  ComponentRegistry::Register<CircleLayoutGroup>();
  ComponentRegistry::Register<ScrollCircle>();
  ComponentRegistry::Register<UIScrollEventSync>();
  ComponentRegistry::Register<DragEnhanceView>();
  ComponentRegistry::Register<UGUIEnhanceItem>();
  ComponentRegistry::Register<FlipAnimation>();
  ComponentRegistry::Register<UISafeFit>();
  ComponentRegistry::Register<AdaptiveFullScreen>();
  ComponentRegistry::Register<VcCodeController>();
  ComponentRegistry::Register<InputItemController>();
  ComponentRegistry::Register<ClickEffect>();
  ComponentRegistry::Register<UIGuideElement>();
}

}  // namespace vantaro
