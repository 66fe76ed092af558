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
#include "app/Options.h"
#include "engine/asset/Graphics.h"
#include "engine/asset/Texture2D.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"
#include "engine/math/Rect.h"
#include "engine/scene/SceneManager.h"
#include "engine/render/Screen.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/window/Window.h"

namespace vantaro::app {
namespace {

constexpr const char* kLaunchScene = "login";
constexpr double kDefaultSeconds = 5;

struct RunOptions {
  std::string data;
  std::string persistent;
  LoopLimits limits;
  std::optional<std::string> screenshot;
  bool window = false;
  int width = 1280, height = 720;
};

// "WxH" with both sides whole numbers from 1 to 16384.
void ReadSize(const std::string& text, RunOptions& options) {
  const size_t x = text.find('x');
  auto side = [&](std::string_view digits) {
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos)
      throw UsageError("--size wants WxH in pixels, like 1280x720, not '" + text + "'");
    const int value = std::stoi(std::string(digits));
    if (value < 1 || value > 16384) throw UsageError("--size: each side must be 1 to 16384 pixels, not '" + text + "'");
    return value;
  };
  if (x == std::string::npos) throw UsageError("--size wants WxH in pixels, like 1280x720, not '" + text + "'");
  options.width = side(std::string_view(text).substr(0, x));
  options.height = side(std::string_view(text).substr(x + 1));
}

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
  options.window = args.Flag("--window");
  if (auto size = args.Text("--size")) {
    if (!options.window) throw UsageError("--size goes with --window");
    ReadSize(*size, options);
  }
  if (options.window && !engine::Window::supported())
    throw UsageError("this build has no window support (it was built without SDL2)");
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
  auto* texture = engine::New<engine::Texture2D>(engine::Screen::width(), engine::Screen::height());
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
  if (options.window) {
    std::string error;
    if (!engine::Window::Open(options.width, options.height, "vantaro", error))
      throw std::runtime_error(error);
  }
  {
    engine::Engine engine;
    engine::FrameRenderer::Install(engine);
    if (options.window) engine::Window::Attach(engine);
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
  // A window stays until the process ends (closing it early would unload the GL driver).
  engine::Log::SetFile("");
  if (failure) {
    std::fprintf(stderr, "vantaro run: %s\n", failure->c_str());
    return 1;
  }
  return 0;
}

}  // namespace vantaro::app
