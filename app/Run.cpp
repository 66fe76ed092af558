// `vantaro run`: the app on a packaged folder. It loads the launch scene "login" and runs frames on
// the real clock at up to 60 per second until the app quits, Ctrl-C, --until matches or a
// --frames/--seconds limit is reached. When the app does not start, the run stops and its last line
// names the cause.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Commands.h"
#include "app/DevTools.h"
#include "app/Folders.h"
#include "app/FrameLoop.h"
#include "app/Install.h"
#include "app/Launch.h"
#include "app/Options.h"
#include "app/Screenshot.h"
#include "app/Serve.h"
#include "core/BuildSettings.h"
#include "core/GameLaunch.h"
#include "core/UIStart.h"
#include "net/NetManager.h"
#include "engine/asset/Graphics.h"
#include "engine/audio/AudioOutput.h"
#include "engine/asset/Texture2D.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/io/Files.h"
#include "engine/io/PersistentLayout.h"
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

struct RunOptions {
  std::string data;
  std::string persistent;
  LoopLimits limits;
  std::optional<std::string> screenshot;
  bool window = false;
  bool touch = false;  // the window's left mouse button as a finger
  int width = 1280, height = 720;
  std::optional<std::string> until;
  std::optional<std::string> audioOut;  // the mix recorded to a WAV file instead of the device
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

volatile std::sig_atomic_t g_interrupted = 0;
void Interrupt(int) { g_interrupted = 1; }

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
  if (auto screenshot = args.Text("--screenshot")) {
    if (!ScreenshotFormatOf(*screenshot))
      throw std::runtime_error("--screenshot: " + *screenshot + " ends in neither .png nor .jpg/.jpeg");
    options.screenshot = NormalPath(*screenshot);
  }
  options.window = args.Flag("--window");
  if (auto size = args.Text("--size")) {
    if (!options.window) throw UsageError("--size goes with --window");
    ReadSize(*size, options);
  }
  options.touch = args.Flag("--touch");
  if (options.touch && !options.window) throw UsageError("--touch goes with --window");
  if (options.window && !engine::Window::supported())
    throw UsageError("this build has no window support (it was built without SDL2)");
  options.until = args.Text("--until");
  if (auto audio = args.Text("--audio-out")) options.audioOut = NormalPath(*audio);
  RunTools::CheckPaths(args);
  return options;
}

// Every folder is checked before the first frame, so a mistyped path fails at once, not after the run.
FolderLock SetUpFolders(const RunOptions& options) {
  UsePackagedFolder(options.data);
  UsePersistentFolder(options.persistent);
  FolderLock lock(engine::Paths::persistent());
  if (options.screenshot && !engine::fs::IsDirectory(engine::fs::Parent(*options.screenshot)))
    throw std::runtime_error("no folder for the screenshot " + *options.screenshot);
  // The build's file limits hold from the first line on: lines written before the launch
  // component applied them would grow the log past its limit.
  BuildSettings::ApplyFileLimits();
  if (options.audioOut && !engine::fs::IsDirectory(engine::fs::Parent(*options.audioOut)))
    throw std::runtime_error("no folder for the sound recording " + *options.audioOut);
  engine::Log::SetFile(engine::PersistentPath(engine::Persistent::Log));
  engine::Log::Info("packaged folder " + engine::Paths::packaged());
  engine::Log::Info("persistent folder " + engine::Paths::persistent());
  return lock;
}

std::string LimitText(LoopEnd end, const LoopLimits& limits) {
  if (end == LoopEnd::Frames) return "--frames " + std::to_string(*limits.frames);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", limits.seconds.value_or(0));
  return std::string("--seconds ") + seconds;
}

// The start screen's state line and a bar with the percentage, redrawn in place on a terminal.
const bool g_stateOnTerminal = isatty(fileno(stdout));
std::string g_lastState;
std::string g_stateText;  // the state line alone, for a run that ends on the start screen

void ShowStartState(const std::string& state, float progress) {
  constexpr int kWidth = 24;
  const int filled = std::clamp(static_cast<int>(std::lround(progress * kWidth)), 0, kWidth);
  const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '-');
  g_stateText = state;
  std::string line = state + " [" + bar + "] " + UIStart::PercentText(progress);
  if (line == g_lastState) return;
  g_lastState = line;
  std::printf(g_stateOnTerminal ? "\r\033[K%s" : "%s\n", line.c_str());
  std::fflush(stdout);
}

// Ends the line redrawn in place, so what follows starts on a line of its own.
void EndStartState() {
  if (g_stateOnTerminal && !g_lastState.empty()) std::printf("\n");
}

// A start error as one line: its message without the traceback, its lines joined.
std::string OneLine(std::string text) {
  if (size_t at = text.find("\nstack traceback:"); at != std::string::npos) text.resize(at);
  std::string line;
  bool space = false;
  for (char c : text) {
    if (c == '\n' || c == '\t' || c == '\r') {
      space = true;
      continue;
    }
    if (space && !line.empty()) line += ' ';
    space = false;
    line += c;
  }
  return line;
}

// What a run holds from its first frame to the end of its loop: in the browser the loop outlives
// the call that started it. Members end in reverse order: the server, the capture, the tools, then
// the engine.
struct RunSession {
  const RunOptions options;
  engine::Engine engine{MakeLoopClock()};
  std::unique_ptr<RunTools> tools;
  engine::LogCapture capture;
  size_t scanned = 0;
  bool seen = false;
  std::unique_ptr<DevServer> dev;
  std::optional<std::string> failure;
  void (*previousInt)(int) = SIG_DFL;

  explicit RunSession(RunOptions o) : options(std::move(o)) {}

  bool UntilSeen() {
    if (!options.until || seen) return seen;
    const auto lines = capture.Lines();
    for (; scanned < lines.size(); ++scanned)
      if (lines[scanned].text.find(*options.until) != std::string::npos) seen = true;
    return seen;
  }

  static bool StartFailed() { return UIStart::lastOutcome() == UIStart::Outcome::Failed; }

  // Why the loop ended, as the run's failure (none when it did its work).
  void Judge(LoopEnd end) {
    EndStartState();
    const bool entered = UIStart::lastOutcome() == UIStart::Outcome::Entered;
    if (end == LoopEnd::Stopped && StartFailed()) {
      failure = "the app did not start: " + OneLine(UIStart::lastError());
    } else if (options.until && !UntilSeen() && !g_interrupted) {
      failure = "no log line with \"" + *options.until + "\" appeared before the run ended";
    } else if (!entered && !g_interrupted && engine::Object::FindObjectOfType<UIStart>(true) &&
               !UIStart::lastError().empty()) {
      // The start screen retries for ever; a run that ends on its error did not start the app.
      failure = "the app did not start: " + OneLine(UIStart::lastError());
    } else {
      if (options.screenshot) failure = SaveScreenshot(*options.screenshot);
      // A limit of its own that ends the run on the start screen: the app was not reached.
      const bool limited = end == LoopEnd::Frames || end == LoopEnd::Seconds;
      if (!failure && limited && !entered && engine::Object::FindObjectOfType<UIStart>(true))
        failure = "the run ended at its limit (" + LimitText(end, options.limits) +
                  ") before the app had started; the start screen was at: " +
                  (g_stateText.empty() ? std::string("the splash") : "\"" + g_stateText + "\"");
    }
  }

  void Finish() {
    engine.Quit();
    if (auto error = engine::AudioOutput::Close(); error && !failure) failure = *error;
    std::signal(SIGINT, previousInt);
    UIStart::SetStateListener({});
    if (dev) dev->Stop();
    engine::PlayerPrefs::Save();
    engine::Log::Info("ran " + std::to_string(engine::Time::frameCount()) + " frames");
  }
};

// After the session is gone; the run's exit status.
int Conclude(bool window, const std::optional<std::string>& failure) {
  // A window stays until the process ends (closing it early would unload the GL driver).
  if (!window) ShutDownDrawing();
  engine::Log::SetFile("");
  if (failure) {
    std::fprintf(stderr, "vantaro run: %s\n", failure->c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int Run(const ParsedArgs& args) {
  RunOptions options = ReadOptions(args);
  auto lock = std::make_shared<FolderLock>(SetUpFolders(options));
  InstallModules();

  const bool window = options.window;
  if (window) {
    std::string error;
    if (!engine::Window::Open(options.width, options.height, "vantaro", error))
      throw std::runtime_error(error);
  }
  auto session = std::make_shared<RunSession>(std::move(options));
  RunSession& s = *session;
  s.tools = std::make_unique<RunTools>(args, window, s.engine);
  // Without a window nobody sees a frame that is not read back: draw only those.
  if (window || s.tools->drawsEveryFrame()) engine::FrameRenderer::Install(s.engine);
  else engine::FrameRenderer::InstallOnDemand();
  if (window) {
    engine::Window::SetMouseAsTouch(s.options.touch);
    engine::Window::Attach(s.engine);
  }
  // The mix goes to the recording when one is asked for, else to the window's sound device;
  // a headless run has none.
  if (s.options.audioOut) {
    std::string error;
    if (!engine::AudioOutput::StartRecording(*s.options.audioOut, error)) throw std::runtime_error(error);
  } else if (window) {
    engine::AudioOutput::OpenDevice();
  }
  UIStart::SetStateListener(&ShowStartState);
  s.failure = LoadLaunchScene();
  if (!s.failure) {
    try {
      s.dev = StartDevServerIfNeeded(s.options.data);
    } catch (const std::exception& e) {
      s.failure = std::string("cannot start the development server: ") + e.what();
    }
  }
  g_interrupted = 0;
  s.previousInt = std::signal(SIGINT, Interrupt);
  // The end of the run: the session goes, then the folder lock.
  auto finished = [session, lock, window](std::optional<LoopEnd> end) mutable {
    if (end) session->Judge(*end);
    session->Finish();
    const std::optional<std::string> failure = session->failure;
    session.reset();
    const int status = Conclude(window, failure);
    lock.reset();
    return status;
  };
  if (s.failure) return finished(std::nullopt);
  auto stop = [&s] {
    s.tools->AfterFrame();
    return RunSession::StartFailed() || s.UntilSeen() || g_interrupted;
  };
  const LoopLimits limits = s.options.limits;
  session.reset();  // the loop's continuation holds it now
  return RunFrameLoop(s.engine, limits, stop, [finished = std::move(finished)](LoopEnd end) mutable {
           return finished(end);
         }).value_or(0);
}

}  // namespace vantaro::app
