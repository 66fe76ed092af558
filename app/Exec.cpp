// `vantaro exec SCRIPT`: the engine with the whole binding, on a manual clock, running one script.
// The script advances time itself with App.RunFrames(n [, seconds per frame]). Its `print` writes
// plain text to stdout; log lines go to stderr, and App.LogLines() returns those written so far.
// App.Launch() starts the app of the packaged folder (the launch scene and its start flow) in the
// same engine, so a script can drive the app's screens: App.Call and App.Eval reach into the app's
// own script environment, App.Click/Drag/Type act as the user, App.Screenshot/MatchGolden read the
// drawn frame. The App table is app/App_lua.cpp; what it keeps during the run, app/ExecSession.h.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Api.h"
#include "app/Commands.h"
#include "app/Console.h"
#include "app/ExecSession.h"
#include "app/Folders.h"
#include "app/Install.h"
#include "app/Screenshot.h"
#include "engine/audio/AudioOutput.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/time/DateTime.h"
#include "script/Bindings.h"
#include "script/State.h"

namespace vantaro::app {
namespace {

// Threads still running when the script has ended run into the process's own teardown (a leak
// check at exit that stops a thread in the middle of its work can crash): name them. A thread
// that was just joined may linger in /proc for a moment, so this looks again for a while.
void ReportThreadsLeftRunning() {
  std::vector<std::string> names;
  for (int attempt = 0; attempt < 200; ++attempt) {
    names.clear();
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
      if (task.path().filename() == std::to_string(::getpid())) continue;
      std::string name = engine::fs::ReadText(task.path().string() + "/comm").value_or("?");
      while (!name.empty() && name.back() == '\n') name.pop_back();
      names.push_back(name);
    }
    if (ec || names.empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  std::fprintf(stderr, "vantaro exec: warning: %zu threads still running at exit: %s\n", names.size(), list.c_str());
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
  const FolderLock lock(engine::Paths::persistent());

  // Line by line, so that printed lines and log lines keep their order when both go to one pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  InstallModules();
  int status = 0;
  {
    engine::LogCapture capture;
    engine::Engine engine(std::make_unique<engine::ManualClock>());
    engine::FrameRenderer::InstallOnDemand();
    script::State state;
    script::Bindings::RegisterAll(state);
    BindExecHelpers(state);
    std::unique_ptr<Console> console;
    if (args.Flag("--console")) console = std::make_unique<Console>();
    std::optional<ExecSession> session(std::in_place, capture, state, console.get());
    std::string audioError;
    if (auto audio = args.Text("--audio-out"); audio && !engine::AudioOutput::StartRecording(NormalPath(*audio), audioError)) {
      engine::Log::Error("--audio-out: " + audioError);
      status = 1;
    } else if (auto error = state.TryDoString(*source, "@" + script)) {
      engine::Log::Error(*error);
      status = 1;
    }
    // The console outlives the script: its lines run until the input ends.
    while (console && !console->done()) {
      session->PollConsole();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    session->DetachConsole();
    std::fflush(stdout);
    engine.Quit();
    if (auto error = engine::AudioOutput::Close()) {
      engine::Log::Error(*error);
      status = 1;
    }
    session.reset();
    engine::DateTime::SetUtcNowSource({});
  }
  ShutDownDrawing();
  ReportThreadsLeftRunning();
  return status;
}

}  // namespace vantaro::app
