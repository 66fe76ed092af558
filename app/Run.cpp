// `vantaro run`: the app on a packaged folder. It loads the launch scene "login" and runs frames on
// the real clock at up to 60 per second, for a number of frames or seconds, or until the app quits.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/Commands.h"
#include "app/DemoStart.h"
#include "app/Install.h"
#include "engine/asset/Texture2D.h"
#include "engine/asset/Graphics.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"

namespace vantaro::app {
namespace {

constexpr const char* kLaunchScene = "login";

std::string DefaultDataFolder() {
  // scripts/run.sh stages the demo (its files plus the packed bundles) in build/demo.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto staged = exe.parent_path().parent_path() / "demo";
    if (std::filesystem::exists(staged / "Scenes")) return staged.string();
  }
  return "demo/data";
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  std::string data;
  std::string persistent;
  std::string screenshot;
  long frames = 0;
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
    try {
      if (a == "--data") data = value();
      else if (a == "--persistent") persistent = value();
      else if (a == "--frames") frames = std::stol(value());
      else if (a == "--seconds") seconds = std::stod(value());
      else if (a == "--screenshot") screenshot = value();
      else {
        std::fprintf(stderr, "vantaro run: unknown option %s\n", a.c_str());
        return 2;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "vantaro run: %s needs a number\n", a.c_str());
      return 2;
    }
  }
  if (frames <= 0 && seconds <= 0) seconds = 5;
  if (data.empty()) data = DefaultDataFolder();
  if (persistent.empty()) persistent = (std::filesystem::temp_directory_path() / "vantaro-persistent").string();
  if (!std::filesystem::is_directory(data)) {
    std::fprintf(stderr, "vantaro run: no packaged folder at %s\n", data.c_str());
    return 1;
  }
  engine::Paths::SetPackaged(std::filesystem::absolute(data).lexically_normal().string());
  engine::Paths::SetPersistent(std::filesystem::absolute(persistent).lexically_normal().string());
  engine::fs::CreateDirectories(engine::Paths::persistent());
  engine::Log::SetFile(engine::Paths::persistent() + "/vantaro.log");
  engine::Log::Info("packaged folder " + engine::Paths::packaged());

  InstallModules();
  RegisterAppComponents();

  int status = 0;
  {
    engine::Engine engine;
    if (!engine::SceneManager::LoadScene(kLaunchScene).IsValid()) {
      engine::Log::Error(std::string("cannot load the launch scene ") + kLaunchScene);
      return 1;
    }
    using clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::microseconds(1000000 / 60);
    const auto start = clock::now();
    auto next = start;
    for (long frame = 0;; ++frame) {
      if (frames > 0 && frame >= frames) break;
      if (seconds > 0 && clock::now() - start >= std::chrono::duration<double>(seconds)) break;
      engine.RunFrame();
      if (engine.quitRequested()) break;
      next += frameTime;
      std::this_thread::sleep_until(next);
    }
    if (!screenshot.empty()) {
      auto* texture = engine::New<engine::Texture2D>(engine::Graphics::screenWidth(), engine::Graphics::screenHeight());
      texture->ReadPixels(engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())), 0, 0);
      texture->Apply();
      std::vector<uint8_t> png = texture->EncodeToPNG();
      try {
        engine::fs::WriteBytes(screenshot, png.data(), png.size());
      } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        status = 1;
      }
    }
    engine.Quit();
    engine::PlayerPrefs::Save();
    engine::Log::Info("ran " + std::to_string(engine::Time::frameCount()) + " frames");
  }
  engine::Log::SetFile("");
  return status;
}

}  // namespace vantaro::app
