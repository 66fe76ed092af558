// `vantaro run`: the app on a packaged folder. It loads the launch scene "login" and runs frames on
// the real clock at up to 60 per second, for a number of frames or seconds, or until the app quits.
// When the app does not start, the run stops and its last line names the cause.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Commands.h"
#include "app/DemoStart.h"
#include "app/Folders.h"
#include "app/FrameLoop.h"
#include "app/Install.h"
#include "engine/asset/Graphics.h"
#include "engine/asset/Texture2D.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"
#include "engine/math/Rect.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"

namespace vantaro::app {
namespace {

constexpr const char* kLaunchScene = "login";
constexpr double kDefaultSeconds = 5;

struct RunOptions {
  std::string data;
  std::string persistent;
  LoopLimits limits;
  std::optional<std::string> screenshot;
};

RunOptions ReadOptions(const ParsedArgs& args) {
  RunOptions options;
  if (auto data = args.Text("--data")) {
    options.data = *data;
  } else if (auto staged = StagedDemoFolder()) {
    options.data = *staged;
  } else {
    throw std::runtime_error("the demo is not staged beside the program (build the target 'demo') and no --data DIR is given");
  }
  options.persistent = args.Text("--persistent").value_or(std::string());
  if (options.persistent.empty()) options.persistent = DefaultPersistentFolder();
  options.limits.frames = args.Count("--frames");
  options.limits.seconds = args.Seconds("--seconds");
  if (!options.limits.frames && !options.limits.seconds) options.limits.seconds = kDefaultSeconds;
  if (auto screenshot = args.Text("--screenshot")) options.screenshot = NormalPath(*screenshot);
  return options;
}

// Every folder is checked before the first frame, so a mistyped path fails at once, not after the run.
void SetUpFolders(const RunOptions& options) {
  UsePackagedFolder(options.data);
  UsePersistentFolder(options.persistent);
  if (options.screenshot && !engine::fs::IsDirectory(engine::fs::Parent(*options.screenshot)))
    throw std::runtime_error("no folder for the screenshot " + *options.screenshot);
  engine::Log::SetFile(engine::Paths::persistent() + "/vantaro.log");
  engine::Log::Info("packaged folder " + engine::Paths::packaged());
  engine::Log::Info("persistent folder " + engine::Paths::persistent());
}

// The launch scene, or why it could not be loaded (the scene loader logs the reason).
std::optional<std::string> LoadLaunchScene() {
  engine::LogCapture capture;
  if (engine::SceneManager::LoadScene(kLaunchScene).IsValid()) return std::nullopt;
  std::string cause = std::string("cannot load the launch scene \"") + kLaunchScene + "\"";
  for (const engine::LogLine& line : capture.Lines())
    if (line.level == engine::LogLevel::Error) cause += ": " + line.text;
  return cause;
}

// What went wrong, or none.
std::optional<std::string> SaveScreenshot(const std::string& path) {
  auto* texture = engine::New<engine::Texture2D>(engine::Graphics::screenWidth(), engine::Graphics::screenHeight());
  texture->ReadPixels(engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())), 0, 0);
  texture->Apply();
  const std::vector<uint8_t> png = texture->EncodeToPNG();
  try {
    engine::fs::WriteBytes(path, png.data(), png.size());
  } catch (const std::exception& e) {
    return std::string("cannot write the screenshot: ") + e.what();
  }
  return std::nullopt;
}

}  // namespace

int Run(const ParsedArgs& args) {
  const RunOptions options = ReadOptions(args);
  SetUpFolders(options);
  InstallModules();
  RegisterAppComponents();

  std::optional<std::string> failure;
  {
    engine::Engine engine;
    engine::FrameRenderer::Install(engine);
    failure = LoadLaunchScene();
    if (!failure) {
      const LoopEnd end = RunFrameLoop(engine, options.limits,
                                       [] { return startOutcome().state == StartOutcome::State::Failed; });
      if (end == LoopEnd::Stopped) {
        failure = "the app did not start: " + startOutcome().cause;
      } else {
        if (startOutcome().state == StartOutcome::State::Pending)
          engine::Log::Warning("the run ended before the app had started");
        if (options.screenshot) failure = SaveScreenshot(*options.screenshot);
      }
    }
    engine.Quit();
    engine::PlayerPrefs::Save();
    engine::Log::Info("ran " + std::to_string(engine::Time::frameCount()) + " frames");
  }
  engine::Log::SetFile("");
  if (failure) {
    std::fprintf(stderr, "vantaro run: %s\n", failure->c_str());
    return 1;
  }
  return 0;
}

}  // namespace vantaro::app
