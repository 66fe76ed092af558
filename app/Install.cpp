/*
 * Wires the modules together at start-up by handing callbacks to the lower layers, so these can
 * reach the network, analytics and script bindings. InstallModules does the work once per process,
 * and InstallStartServices fills the start screen's set of callbacks. This has to happen before
 * StartDevServerIfNeeded, which replaces the `post` callback with one aimed at its own server.
 */
#include "app/Install.h"

#include "core/GameLaunch.h"
#include "core/ReStart.h"
#include "core/UIStart.h"
#include "engine/json/Value.h"
#include "engine/loop/Engine.h"
#include "generated/Modules.h"
#include "net/NetManager.h"
#include "net/TcpNetManager.h"
#include "platform/MySDK.h"
#include "script/Bindings.h"
#include "script/State.h"

namespace vantaro::app {
namespace {

engine::json::Value ToJson(const UIStart::Properties& properties) {
  engine::json::Value object = engine::json::Value::EmptyObject();
  for (const auto& [key, value] : properties) object.Set(key, engine::json::Value(value));
  return object;
}

// The start screen reaches the modules above the core through these.
void InstallStartServices() {
  // The callbacks look up their singletons when called, so filling in this struct fetches none of
  // them.
  UIStart::Services services;
  services.post = [](const std::string& api, const std::string& data, UIStart::TextCallback ok,
                     UIStart::TextCallback err) { NetManager::Instance()->Post(api, data, std::move(ok), std::move(err)); };
  services.track = [](const std::string& event, const UIStart::Properties& properties, bool immediately) {
    // Lives on the stack, so the pointer passed on is valid until this callback returns.
    const engine::json::Value dic = ToJson(properties);
    MySDK::Instance()->TrackAnalyticsNative(event, &dic, immediately);
  };
  services.setSuperProperties = [](const UIStart::Properties& properties) {
    const engine::json::Value dic = ToJson(properties);
    MySDK::Instance()->SetSuperPropertiesNative(&dic);
  };
  services.deviceId = [] { return MySDK::Instance()->GetAnalyticsDeviceId(); };
  services.quit = [] {
    if (engine::Engine* current = engine::Engine::Current()) current->Quit();
  };
  UIStart::SetServices(std::move(services));
}

}  // namespace

void InstallModules() {
  static bool installed = false;
  if (installed) return;
  // Set before the work, so a call made from within it returns at once.
  installed = true;
  InstallAllModules();
  GameLaunch::SetEnvironmentSetup([](script::State& state) { script::Bindings::RegisterAll(state); });
  InstallNetStartHook();
  InstallStartServices();
  ReStart::Install([] { TcpNetManager::Instance()->Close(); });
}

}  // namespace vantaro::app
