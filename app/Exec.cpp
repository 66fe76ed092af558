// `vantaro exec SCRIPT`: the engine with the whole binding, on a manual clock, running one script.
// The script advances time itself with App.RunFrames(n [, seconds per frame]). Its `print` writes
// plain text to stdout; log lines go to stderr, and App.LogLines() returns those written so far.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/Commands.h"
#include "app/Folders.h"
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

// Every log line written while the script runs, for App.LogLines.
engine::LogCapture* g_logLines = nullptr;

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
  }).StaticMethod("LogLines", [] {
    std::vector<std::string> lines;
    if (g_logLines)
      for (const engine::LogLine& line : g_logLines->Lines()) lines.push_back(line.text);
    return lines;
  });
  // The binding's print logs; a script run from the terminal prints plain lines on stdout, as the
  // stand-alone interpreter does.
  state.DoString(
      "local stdout, select, tostring = io.stdout, select, tostring\n"
      "function print(...)\n"
      "  for i = 1, select('#', ...) do\n"
      "    if i > 1 then stdout:write('\\t') end\n"
      "    stdout:write(tostring((select(i, ...))))\n"
      "  end\n"
      "  stdout:write('\\n')\n"
      "end\n",
      "=print");
}

}  // namespace

int Exec(const ParsedArgs& args) {
  const std::string script = std::filesystem::path(args.operand(0)).lexically_normal().string();
  auto source = engine::fs::ReadText(script);
  if (!source || engine::fs::IsDirectory(script)) {
    std::fprintf(stderr, "vantaro exec: cannot read %s\n", script.c_str());
    return 1;
  }
  UsePackagedFolder(args.Text("--data").value_or(engine::fs::Parent(NormalPath(script))));
  std::optional<TemporaryFolder> temporary;
  if (auto persistent = args.Text("--persistent")) {
    UsePersistentFolder(*persistent);
  } else {
    temporary.emplace("vantaro-exec-");
    UsePersistentFolder(temporary->path());
  }

  // Line by line, so that printed lines and log lines keep their order when both go to one pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  InstallModules();
  int status = 0;
  {
    engine::LogCapture capture;
    g_logLines = &capture;
    engine::Engine engine(std::make_unique<engine::ManualClock>());
    script::State state;
    script::Bindings::RegisterAll(state);
    RegisterExecHelpers(state);
    if (auto error = state.TryDoString(*source, "@" + script)) {
      engine::Log::Error(*error);
      status = 1;
    }
    std::fflush(stdout);
    g_logLines = nullptr;
  }
  return status;
}

}  // namespace vantaro::app
