#include <cstdio>

#include "app/Commands.h"
#include "app/Install.h"
#include "engine/asset/Packer.h"
#include "engine/scene/ComponentRegistry.h"

namespace vantaro::app {

int Pack(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: vantaro pack SRC OUT\n");
    return 2;
  }
  // The component types the program knows are those its scenes can use: what no module
  // registers would only be skipped when the scene is loaded.
  InstallModules();
  engine::PackOptions options;
  options.knownComponentType = [](std::string_view type) { return engine::ComponentRegistry::Find(type) != nullptr; };
  engine::PackReport report = engine::PackBundles(args[0], args[1], options);
  if (!report.ok) {
    std::fprintf(stderr, "vantaro pack: %s\n", report.error.c_str());
    return 1;
  }
  for (const auto& file : report.files) std::printf("%s\n", file.c_str());
  std::printf("packed version %lld: %zu files\n", static_cast<long long>(report.resVersion), report.files.size());
  return 0;
}

}  // namespace vantaro::app
