#include "app/Launch.h"

#include "core/BuildSettings.h"
#include "core/GameLaunch.h"
#include "core/UIStart.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/scene/SceneManager.h"
#include "imaging/PicDowner.h"
#include "net/NetManager.h"

namespace vantaro::app {

constexpr const char* kLaunchScene = "login";

std::optional<std::string> LoadLaunchScene() {
  engine::LogCapture capture;
  if (engine::SceneManager::LoadScene(kLaunchScene).IsValid()) return std::nullopt;
  std::string cause = std::string("cannot load the launch scene \"") + kLaunchScene + "\"";
  for (const engine::LogLine& line : capture.Lines())
    if (line.level == engine::LogLevel::Error) cause += ": " + line.text;
  return cause;
}

std::unique_ptr<DevServer> StartDevServerIfNeeded(const std::string& data) {
  GameLaunch* launch = engine::Object::FindObjectOfType<GameLaunch>(true);
  if (!launch || !engine::Object::FindObjectOfType<UIStart>(true)) return nullptr;
  const int server = static_cast<int>(launch->server);
  if (server >= kFirstServer && server <= kLastServer && BuildSettings::ServerHost(launch->server)) return nullptr;
  const std::string folder = data + "/server";
  if (!engine::fs::IsDirectory(folder)) {
    engine::Log::Warning("no server is configured and there is no " + folder + " to serve");
    return nullptr;
  }
  auto dev = std::make_unique<DevServer>(folder);
  // On a manual clock, pushes on real time would make what a run sees depend on the machine's
  // speed: there each message is answered by one push instead.
  engine::Engine* engine = engine::Engine::Current();
  if (engine && dynamic_cast<engine::ManualClock*>(&engine->clock()))
    dev->messageSettings().pushInterval = std::chrono::milliseconds(0);
  dev->Start(0);
  engine::Log::Info("development server for " + folder + " on " + dev->Base());
  for (const std::string& warning : dev->Describe().warnings) engine::Log::Warning("development server: " + warning);
  UIStart::services().post = [base = dev->Base()](const std::string& api, const std::string& body,
                                                   UIStart::TextCallback ok, UIStart::TextCallback err) {
    NetManager::Instance()->PostWithIp(base, api, body, std::move(ok), std::move(err));
  };
  // Its map tiles too, unless the build names a tile server of its own.
  PicDowner::SetFallbackTileServer(dev->Base() + "mappic");
  return dev;
}

}  // namespace vantaro::app
