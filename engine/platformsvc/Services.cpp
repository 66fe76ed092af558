/*
 * Holds the current implementation of each platform service and hands out plain references to
 * them. The first use of an accessor or an effective setter goes through Ready(), which builds the
 * whole desktop set once, so a replacement is never overwritten by later lazy creation. The
 * references do not own anything: replacing or resetting a service can destroy the old object, so
 * fetch it again rather than keep it.
 */
#include "engine/platformsvc/Services.h"

#include <mutex>

#include "engine/platformsvc/Desktop.h"
#include "engine/platformsvc/MainThread.h"

namespace engine::platformsvc {
namespace {

struct Current {
  std::mutex mutex;
  // Kept apart from the pointers because a null activity is a valid state and must not cause the
  // set to be built again.
  bool made = false;
  std::shared_ptr<AndroidActivity> activity;
  std::shared_ptr<Permissions> permissions;
  std::shared_ptr<MiGameSdk> miGameSdk;
  std::shared_ptr<AnalyticsSdk> analytics;
  std::shared_ptr<CrashReporter> crashReporter;
  std::shared_ptr<Device> device;
};

Current& current() {
  static Current c;
  return c;
}

// The caller holds the mutex. Existing services are replaced, which ResetToDesktop() relies on.
void MakeDesktop(Current& c) {
  c.activity = std::make_shared<DesktopActivity>();
  c.permissions = std::make_shared<DesktopPermissions>();
  c.miGameSdk = std::make_shared<DesktopMiGameSdk>();
  c.analytics = std::make_shared<DesktopAnalytics>();
  c.crashReporter = std::make_shared<DesktopCrashReporter>();
  c.device = std::make_shared<DesktopDevice>();
  c.made = true;
}

Current& Ready() {
  Current& c = current();
  std::lock_guard lock(c.mutex);
  if (!c.made) MakeDesktop(c);
  return c;
}

// Gives null when a different implementation is installed or the pointer is empty; the result is
// borrowed from the shared pointer.
template <class T, class P>
T* As(const std::shared_ptr<P>& p) {
  return dynamic_cast<T*>(p.get());
}

}  // namespace

AndroidActivity& Services::activity() {
  Current& c = Ready();
  // Only the activity can be null here. The other setters ignore null, which is why their
  // accessors dereference without a test.
  if (!c.activity) throw PlatformError("no current Android activity");
  return *c.activity;
}
Permissions& Services::permissions() { return *Ready().permissions; }
MiGameSdk& Services::miGameSdk() { return *Ready().miGameSdk; }
AnalyticsSdk& Services::analytics() { return *Ready().analytics; }
CrashReporter& Services::crashReporter() { return *Ready().crashReporter; }
Device& Services::device() { return *Ready().device; }

// Null is accepted and means there is no current activity; activity() then throws.
void Services::SetActivity(std::shared_ptr<AndroidActivity> activity) { Ready().activity = std::move(activity); }
void Services::SetPermissions(std::shared_ptr<Permissions> permissions) {
  if (permissions) Ready().permissions = std::move(permissions);
}
void Services::SetMiGameSdk(std::shared_ptr<MiGameSdk> sdk) {
  if (sdk) Ready().miGameSdk = std::move(sdk);
}
void Services::SetAnalytics(std::shared_ptr<AnalyticsSdk> analytics) {
  if (analytics) Ready().analytics = std::move(analytics);
}
void Services::SetCrashReporter(std::shared_ptr<CrashReporter> reporter) {
  if (reporter) Ready().crashReporter = std::move(reporter);
}
void Services::SetDevice(std::shared_ptr<Device> device) {
  if (device) Ready().device = std::move(device);
}

DesktopActivity* Services::desktopActivity() { return As<DesktopActivity>(Ready().activity); }
DesktopPermissions* Services::desktopPermissions() { return As<DesktopPermissions>(Ready().permissions); }
DesktopMiGameSdk* Services::desktopMiGameSdk() { return As<DesktopMiGameSdk>(Ready().miGameSdk); }
DesktopAnalytics* Services::desktopAnalytics() { return As<DesktopAnalytics>(Ready().analytics); }
DesktopDevice* Services::desktopDevice() { return As<DesktopDevice>(Ready().device); }

void Services::ResetToDesktop() {
  Current& c = current();
  std::shared_ptr<MiGameSdk> old;
  {
    std::lock_guard lock(c.mutex);
    // Moved out first, so that MakeDesktop() does not destroy the old SDK under the lock. Its
    // destructor can wait for listeners, and a listener asking for a service would block on this
    // mutex.
    old = std::move(c.miGameSdk);
    MakeDesktop(c);
  }
  old.reset();  // joins its answer threads, which may post work
  // Has to follow the reset: when that released the last owner, the final answers have been posted
  // by now and are dropped along with older work.
  MainThread::Clear();
  ReloadDesktopConfig();
}

}  // namespace engine::platformsvc
