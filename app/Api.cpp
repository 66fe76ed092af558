// `vantaro api OUT`: binds everything as `vantaro exec` does and writes what the registry holds as
// annotation files (OUT/<module>.lua), so an editor offers the members scripts can really reach.
#include "app/Api.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/Commands.h"
#include "app/Folders.h"
#include "app/Install.h"
#include "app/Options.h"
#include "engine/io/Files.h"
#include "engine/loop/Engine.h"
#include "script/Annotations.h"
#include "script/Bindings.h"
#include "script/State.h"

namespace vantaro::app {

int Api(const ParsedArgs& args) {
  // An empty name would be the current folder: never written into by accident.
  if (args.operand(0).empty()) throw UsageError("OUT must name a folder");
  const std::string out = NormalPath(args.operand(0));
  if (engine::fs::Exists(out) && !engine::fs::IsDirectory(out)) throw std::runtime_error(out + " is not a folder");
  if (!engine::fs::IsDirectory(engine::fs::Parent(out)))
    throw std::runtime_error("no folder " + engine::fs::Parent(out) + " to make " + out + " in");
  try {
    engine::fs::CreateDirectories(out);
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot make the folder " + out + ": " + e.what());
  }

  InstallModules();
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  script::State state;
  script::Bindings::RegisterAll(state);
  BindExecHelpers(state);
  size_t files = 0;
  for (const script::AnnotationFile& file : script::DescribeSurface(state)) {
    const std::string path = out + "/" + file.module + ".lua";
    try {
      engine::fs::AtomicReplace(path, file.text);
    } catch (const std::exception& e) {
      throw std::runtime_error("cannot write " + path + ": " + e.what());
    }
    ++files;
  }
  std::printf("wrote %zu annotation files to %s\n", files, out.c_str());
  return 0;
}

}  // namespace vantaro::app
