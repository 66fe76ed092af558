/*
 * Exposes BundleLoader to scripts on top of engine::MonoBehaviour and the shared singleton
 * binding. LoadBundle goes through a lambda so that scripts may leave out forceLoad, which then
 * counts as false.
 */
#include "core/ABInfo.h"
#include "core/BundleLoader.h"
#include "core/SingletonLua.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterBundleLoaderLua(script::State& state) {
  script::Class<BundleLoader> c(state, "BundleLoader");
  c.Base<engine::MonoBehaviour>();
  BindSingleton(c)
      .Field("platform", &BundleLoader::platform)
      .Field("serverResPath", &BundleLoader::serverResPath)
      .Field("absVersionConfig_P", &BundleLoader::absVersionConfig_P)
      .Method("FixBundles", &BundleLoader::FixBundles)
      .Method("LoadBundle",
              [](BundleLoader& self, const std::string& name, BundleLoader::BundleCallback callBack,
                 std::optional<bool> forceLoad) { self.LoadBundle(name, std::move(callBack), forceLoad.value_or(false)); });
}

}  // namespace vantaro
