#include "engine/scene/ComponentRegistry.h"
#include "widgets/EventTriggerListener.h"
#include "widgets/TypeWriterText.h"
#include "widgets/register_lua.h"

namespace vantaro {

void RegisterWidgetComponents() {
  engine::ComponentRegistry::Register<EventTriggerListener>("EventTriggerListener");
  engine::ComponentRegistry::Register<TypeWriterText>("TypeWriterText");
}

}  // namespace vantaro
