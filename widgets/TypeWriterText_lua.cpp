/*
 * Opens the typewriter to scripts. SetText is the full route; TypeWriterString called directly
 * sets neither desc nor onComplete, so a script assigns the onComplete field itself and gets a
 * task handle back.
 */
#include "script/Registrar.h"
#include "script/TaskHandle.h"
#include "widgets/TypeWriterText.h"

namespace vantaro {

void RegisterTypeWriterTextLua(script::State& state) {
  using T = TypeWriterText;
  script::Class<T>(state, "TypeWriterText")
      .Base<engine::MonoBehaviour>()
      .Method("SetText", &T::SetText)
      .Method("TypeWriterString",
              [](T& self, const std::string& content) { return script::MakeTaskHandle(self.TypeWriterString(content)); })
      .Method("SetTextDirectly", &T::SetTextDirectly)
      .Property("IsTyping", &T::IsTyping)
      .Field("typerSpaceTime", &T::typerSpaceTime)
      .Field("onComplete", &T::onComplete);
}

}  // namespace vantaro
