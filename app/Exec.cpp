// `vantaro exec SCRIPT.lua`: the engine with the whole binding, on a manual clock, running one
// script. The script advances time itself with App.RunFrames(n [, seconds per frame]).
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/Commands.h"
#include "app/Install.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "script/Bindings.h"
#include "script/Registrar.h"
#include "script/State.h"

namespace vantaro::app {
namespace {

struct App {};

void RegisterExecHelpers(script::State& state) {
  script::Class<App>(state, "App").StaticMethod("RunFrames", [](int64_t frames, std::optional<double> seconds) {
    engine::Engine* engine = engine::Engine::Current();
    auto* clock = engine ? dynamic_cast<engine::ManualClock*>(&engine->clock()) : nullptr;
    if (clock == nullptr) throw std::logic_error("App.RunFrames needs the engine of vantaro exec");
    if (seconds && !(*seconds >= 0)) throw std::invalid_argument("App.RunFrames: seconds per frame must not be negative");
    for (int64_t i = 0; i < frames; ++i) {
      clock->Advance(seconds.value_or(1.0 / 60.0));
      engine->RunFrame();
    }
  });
}

}  // namespace

int Exec(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vantaro exec SCRIPT.lua\n");
    return 2;
  }
  auto source = engine::fs::ReadText(args[0]);
  if (!source) {
    std::fprintf(stderr, "vantaro exec: cannot read %s\n", args[0].c_str());
    return 1;
  }
  if (engine::Paths::packaged().empty())
    engine::Paths::SetPackaged(std::filesystem::absolute(std::filesystem::path(args[0]).parent_path()).string());
  InstallModules();
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  script::State state;
  script::Bindings::RegisterAll(state);
  RegisterExecHelpers(state);
  if (auto error = state.TryDoString(*source, "@" + args[0])) {
    engine::Log::Error(*error);
    return 1;
  }
  return 0;
}

}  // namespace vantaro::app
