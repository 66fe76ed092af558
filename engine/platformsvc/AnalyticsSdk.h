#pragma once
// The analytics SDK: events with property sets, user properties (set, set once), super
// properties (added to every later event), an account id, a device id, and a queue sent on flush.
// Every operation names the SDK instance by application id; the empty id is the default instance.
//
// DesktopAnalytics queues records and appends them on Flush as JSON lines to
// "analytics/events.jsonl" in the persistent folder:
//   {"type": "track", "event": "GameInit", "time": "2026-01-02 03:04:05.678",
//    "device_id": "...", "account_id": "u1", "properties": {super properties..., event properties...}}
// User properties go out as records of type "user_set" and "user_setOnce" (the latter with only
// the keys that were not set yet). The device id is made once and kept in
// "analytics/device_id", so it stays the same for the installation. A flush that cannot write
// keeps its records for the next one.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/PersistentLayout.h"
#include "engine/json/Value.h"

namespace engine::platformsvc {

// A property set: a JSON object, text keys to values.
using Properties = json::Value;

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  virtual void Track(std::string_view event, const Properties* properties, std::string_view appId) = 0;
  virtual void UserSet(const Properties& properties, std::string_view appId) = 0;
  virtual void UserSetOnce(const Properties& properties, std::string_view appId) = 0;
  virtual void SetSuperProperties(const Properties& properties, std::string_view appId) = 0;
  virtual void ClearSuperProperties(std::string_view appId) = 0;
  virtual void Login(std::string_view accountId, std::string_view appId) = 0;
  virtual void Logout(std::string_view appId) = 0;
  virtual std::string GetDeviceId(std::string_view appId) = 0;
  virtual void Flush(std::string_view appId) = 0;
};

class DesktopAnalytics : public AnalyticsSdk {
 public:
  static constexpr std::string_view kEventsFile = "analytics/events.jsonl";
  static constexpr std::string_view kDeviceIdFile = "analytics/device_id";
  static_assert(kEventsFile.starts_with(PersistentName(Persistent::Analytics)) &&
                kDeviceIdFile.starts_with(PersistentName(Persistent::Analytics)));

  void Track(std::string_view event, const Properties* properties, std::string_view appId) override;
  void UserSet(const Properties& properties, std::string_view appId) override;
  void UserSetOnce(const Properties& properties, std::string_view appId) override;
  void SetSuperProperties(const Properties& properties, std::string_view appId) override;
  void ClearSuperProperties(std::string_view appId) override;
  void Login(std::string_view accountId, std::string_view appId) override;
  void Logout(std::string_view appId) override;
  std::string GetDeviceId(std::string_view appId) override;
  void Flush(std::string_view appId) override;

  // State, for tests and diagnostics.
  size_t queued() const;
  Properties superProperties() const;
  Properties userProperties() const;
  std::optional<std::string> accountId() const;

 private:
  json::Value Record(std::string_view type) const;
  std::string DeviceIdLocked();

  mutable std::mutex mutex_;
  std::vector<json::Value> queue_;
  Properties super_ = Properties::EmptyObject();
  Properties user_ = Properties::EmptyObject();
  std::optional<std::string> account_;
  std::string deviceId_;
  std::string deviceIdFolder_;  // persistent folder the id was read from
};

}  // namespace engine::platformsvc
