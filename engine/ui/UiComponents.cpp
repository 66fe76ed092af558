/*
 * Sets up the UI for loading by name: it installs the maker of font assets, then registers the
 * component types one after another. Call it before loading content that names these types or
 * needs fonts.
 */
#include "engine/ui/UiComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiComponents() {
  // Font is an asset and not a component, so it has no registration below and becomes loadable
  // through this call.
  InstallFontAssets();
  // Naming a type here makes the program refer to it, which keeps it available when no other code
  // does.
  ComponentRegistry::Register<RectTransform>();
  ComponentRegistry::Register<Canvas>();
  ComponentRegistry::Register<CanvasScaler>();
  ComponentRegistry::Register<CanvasGroup>();
  ComponentRegistry::Register<RectMask2D>();
  ComponentRegistry::Register<Image>();
  ComponentRegistry::Register<RawImage>();
  ComponentRegistry::Register<Text>();
  ComponentRegistry::Register<Button>();
  ComponentRegistry::Register<Slider>();
  ComponentRegistry::Register<LayoutElement>();
  ComponentRegistry::Register<EventSystem>();
  ComponentRegistry::Register<ScrollRect>();
  ComponentRegistry::Register<InputField>();
  ComponentRegistry::Register<PhysicsRaycaster>();
}

}  // namespace engine
