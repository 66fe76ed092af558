#include <map>

#include "core/VersionConfig.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterVersionConfigLua(script::State& state) {
  script::Class<VersionConfig>(state, "VersionConfig")
      .Constructor(script::SharedCtor<VersionConfig>())
      .Field("resVersion", &VersionConfig::resVersion)
      // Scripts see the list as a table of name → digest (Lua tables keep no order).
      .Property("fileList",
                [](const VersionConfig& self) {
                  std::map<std::string, std::string> files;
                  for (const auto& [name, digest] : self.fileList) files.emplace(name, digest);
                  return files;
                })
      .Method("AddFile", &VersionConfig::AddFile)
      .Method("DelFile", &VersionConfig::DelFile)
      .Method("UpdateFile", &VersionConfig::UpdateFile);
}

}  // namespace vantaro
