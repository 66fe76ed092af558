/*
 * Exposes LuaBehaviour to scripts on top of its MonoBehaviour base. The two lookups are wrapped in
 * lambdas that fix their signature to a std::string name; the others bind the member directly.
 */
#include "core/LuaBehaviour.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterLuaBehaviourLua(script::State& state) {
  script::Class<LuaBehaviour>(state, "LuaBehaviour")
      .Base<engine::MonoBehaviour>()
      .Method("Get", [](LuaBehaviour& self, const std::string& name) { return self.Get(name); })
      .Method("GetSceneObject", [](LuaBehaviour& self, const std::string& name) { return self.GetSceneObject(name); })
      .Method("SetObjectsActive", &LuaBehaviour::SetObjectsActive)
      .Method("Destroy", &LuaBehaviour::Destroy);
}

}  // namespace vantaro
