#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Commands.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"

namespace vantaro::app {

int Run(const std::vector<std::string>& args) {
  std::string data = "demo";
  std::string persistent;
  long frames = 60;
  double seconds = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "vantaro run: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return args[++i];
    };
    if (a == "--data") data = value();
    else if (a == "--persistent") persistent = value();
    else if (a == "--frames") frames = std::stol(value());
    else if (a == "--seconds") seconds = std::stod(value());
    else {
      std::fprintf(stderr, "vantaro run: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (persistent.empty()) persistent = (std::filesystem::temp_directory_path() / "vantaro-persistent").string();
  engine::Paths::SetPackaged(std::filesystem::absolute(data).string());
  engine::Paths::SetPersistent(std::filesystem::absolute(persistent).string());
  engine::fs::CreateDirectories(engine::Paths::persistent());

  engine::Engine engine;
  for (long frame = 0; frames <= 0 || frame < frames; ++frame) {
    engine.RunFrame();
    if (engine.quitRequested()) break;
    (void)seconds;
  }
  return 0;
}

}  // namespace vantaro::app
