#pragma once
// The phone's services as the app sees them: one current implementation of each, the desktop
// stand-ins unless a build or a test puts others in their place.
#include <memory>

#include "engine/platformsvc/Activity.h"
#include "engine/platformsvc/AnalyticsSdk.h"
#include "engine/platformsvc/CrashReporter.h"
#include "engine/platformsvc/Device.h"
#include "engine/platformsvc/MiGameSdk.h"
#include "engine/platformsvc/Permissions.h"

namespace engine::platformsvc {

class Services {
 public:
  // The current activity; throws PlatformError when there is none (SetActivity(nullptr)).
  static AndroidActivity& activity();
  static Permissions& permissions();
  static MiGameSdk& miGameSdk();
  static AnalyticsSdk& analytics();
  static CrashReporter& crashReporter();
  static Device& device();

  static void SetActivity(std::shared_ptr<AndroidActivity> activity);
  static void SetPermissions(std::shared_ptr<Permissions> permissions);
  static void SetMiGameSdk(std::shared_ptr<MiGameSdk> sdk);
  static void SetAnalytics(std::shared_ptr<AnalyticsSdk> analytics);
  static void SetCrashReporter(std::shared_ptr<CrashReporter> reporter);
  static void SetDevice(std::shared_ptr<Device> device);

  // The desktop stand-ins currently in place (null when another implementation is).
  static DesktopActivity* desktopActivity();
  static DesktopPermissions* desktopPermissions();
  static DesktopMiGameSdk* desktopMiGameSdk();
  static DesktopAnalytics* desktopAnalytics();
  static DesktopDevice* desktopDevice();

  // Fresh desktop stand-ins for every service, the configuration read again and pending main-thread
  // work dropped (each test starts from here).
  static void ResetToDesktop();
};

}  // namespace engine::platformsvc
