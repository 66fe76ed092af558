#include "app/DemoStart.h"

#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "script/State.h"

namespace vantaro::app {

void DemoStart::Start() {
  engine::Ref<DemoStart> self(this);
  Loader::Instance()->LoadChannelConfig(
      [self](const Loader::ChannelConfig& config) {
        engine::Log::Info("channel environment: " + config.environment);
        Loader* loader = Loader::Instance();
        loader->LoadManifest();
        loader->LoadLua();
        try {
          GameLaunch::Instance()->StartGame();
        } catch (const script::ScriptError& e) {
          engine::Log::Error(std::string("StartGame: ") + e.what());
        }
        if (DemoStart* start = self.get()) engine::Object::Destroy(start->gameObject());
      },
      [](const std::string& error) { engine::Log::Error("错误！！！" + error); });
}

void RegisterAppComponents() { engine::ComponentRegistry::Register<DemoStart>("DemoStart"); }

}  // namespace vantaro::app
