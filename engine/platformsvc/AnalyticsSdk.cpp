/*
 * Turns analytics calls into JSON records that wait in a memory queue until a flush appends them
 * to the events file. Each record is completed when it is queued, with the time, device id and
 * account of that moment, so a later login, logout or change of super properties leaves it as it
 * was. One mutex guards all the state, and public methods take it before they touch anything. The
 * application id is ignored here: all instances share one queue and one set of properties.
 */
#include "engine/platformsvc/AnalyticsSdk.h"

#include <cctype>
#include <cstdio>
#include <random>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/platformsvc/Desktop.h"

namespace engine::platformsvc {
namespace {

// A random version-4 UUID text.
std::string NewDeviceId() {
  std::random_device device;
  std::mt19937_64 random((static_cast<uint64_t>(device()) << 32) ^ device());
  // Bits 12 to 15 become the version digit 4, and below the top two bits of `lo` become binary 10,
  // so the fourth group starts with 8, 9, a or b.
  const uint64_t hi = (random() & ~0xF000ull) | 0x4000ull;
  const uint64_t lo = (random() & ~(3ull << 62)) | (2ull << 62);
  char text[40];
  // The text has 32 digits and 4 hyphens, 36 characters, which fits the buffer with its
  // terminator.
  std::snprintf(text, sizeof text, "%08llx-%04llx-%04llx-%04llx-%012llx", static_cast<unsigned long long>(hi >> 32),
                static_cast<unsigned long long>(hi >> 16 & 0xFFFF), static_cast<unsigned long long>(hi & 0xFFFF),
                static_cast<unsigned long long>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

bool ValidDeviceId(const std::string& id) {
  // Looser than the UUID form: an id of up to 64 letters, digits and hyphens is accepted, so one
  // written in another style is kept.
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
  return true;
}

void Merge(Properties& into, const Properties& from) {
  for (const auto& member : from.members()) into.Set(member.key, member.value);
}

}  // namespace

json::Value DesktopAnalytics::Record(std::string_view type) const {
  json::Value record = json::Value::EmptyObject();
  record.Set("type", json::Value(type));
  return record;
}

void DesktopAnalytics::Track(std::string_view event, const Properties* properties, std::string_view) {
  std::lock_guard lock(mutex_);
  json::Value record = Record("track");
  record.Set("event", json::Value(event));
  record.Set("time", json::Value(UtcTimestamp()));
  record.Set("device_id", json::Value(DeviceIdLocked()));
  // Without a login the key is still written, with an empty JSON value, so records keep the same
  // shape.
  record.Set("account_id", account_ ? json::Value(*account_) : json::Value());
  // Works on a copy, so the event's own properties do not leak into later events. They are merged
  // after the super properties, which lets them take precedence under the same key.
  Properties all = super_;
  if (properties != nullptr) Merge(all, *properties);
  record.Set("properties", std::move(all));
  queue_.push_back(std::move(record));
}

void DesktopAnalytics::UserSet(const Properties& properties, std::string_view) {
  std::lock_guard lock(mutex_);
  Merge(user_, properties);
  json::Value record = Record("user_set");
  record.Set("time", json::Value(UtcTimestamp()));
  record.Set("device_id", json::Value(DeviceIdLocked()));
  record.Set("account_id", account_ ? json::Value(*account_) : json::Value());
  // Carries just the properties of this call, not the merged set. Anything but an object is
  // replaced by an empty object.
  record.Set("properties", properties.isObject() ? properties : Properties::EmptyObject());
  queue_.push_back(std::move(record));
}

void DesktopAnalytics::UserSetOnce(const Properties& properties, std::string_view) {
  std::lock_guard lock(mutex_);
  // Collects the keys that `user_` does not hold yet. With "a" already set, a call with "a" and
  // "b" sends only "b"; if nothing is new, a record with empty properties is still queued. What
  // counts as set is known from this object's memory alone, not from earlier runs.
  Properties fresh = Properties::EmptyObject();
  for (const auto& member : properties.members()) {
    if (user_.Contains(member.key)) continue;
    user_.Set(member.key, member.value);
    fresh.Set(member.key, member.value);
  }
  json::Value record = Record("user_setOnce");
  record.Set("time", json::Value(UtcTimestamp()));
  record.Set("device_id", json::Value(DeviceIdLocked()));
  record.Set("account_id", account_ ? json::Value(*account_) : json::Value());
  record.Set("properties", std::move(fresh));
  queue_.push_back(std::move(record));
}

void DesktopAnalytics::SetSuperProperties(const Properties& properties, std::string_view) {
  std::lock_guard lock(mutex_);
  Merge(super_, properties);
}

void DesktopAnalytics::ClearSuperProperties(std::string_view) {
  std::lock_guard lock(mutex_);
  super_ = Properties::EmptyObject();
}

void DesktopAnalytics::Login(std::string_view accountId, std::string_view) {
  std::lock_guard lock(mutex_);
  account_ = std::string(accountId);
}

void DesktopAnalytics::Logout(std::string_view) {
  std::lock_guard lock(mutex_);
  account_.reset();
}

std::string DesktopAnalytics::GetDeviceId(std::string_view) {
  std::lock_guard lock(mutex_);
  return DeviceIdLocked();
}

// The caller must already hold the mutex, which is not recursive, so locking again here would not
// work. The id comes from memory first, then from the stored file, and is made anew only when
// neither gives a usable one.
std::string DesktopAnalytics::DeviceIdLocked() {
  const std::string& folder = Paths::persistent();
  // The cached id counts only for the folder it belongs to; when the persistent folder changes,
  // the id is looked up again there.
  if (!deviceId_.empty() && deviceIdFolder_ == folder) return deviceId_;
  deviceIdFolder_ = folder;
  const std::string path = fs::Join(folder, kDeviceIdFile);
  if (auto stored = fs::ReadText(path)) {
    std::string id = *stored;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    if (ValidDeviceId(id)) return deviceId_ = id;
    Log::Warning("analytics: " + path + " holds no device id; making a new one");
  }
  deviceId_ = NewDeviceId();
  try {
    fs::AtomicReplace(path, deviceId_);
  } catch (const std::exception& error) {
    // The id still serves this run; the next one makes another.
    Log::Error(std::string("analytics: cannot keep the device id: ") + error.what());
  }
  return deviceId_;
}

void DesktopAnalytics::Flush(std::string_view) {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return;
  // The queue is emptied only after a successful append. The lock is held throughout, so no record
  // can be queued between the write and the clearing and be lost.
  if (AppendJsonLines(kEventsFile, queue_)) queue_.clear();
}

size_t DesktopAnalytics::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

Properties DesktopAnalytics::superProperties() const {
  std::lock_guard lock(mutex_);
  return super_;
}

Properties DesktopAnalytics::userProperties() const {
  std::lock_guard lock(mutex_);
  return user_;
}

std::optional<std::string> DesktopAnalytics::accountId() const {
  std::lock_guard lock(mutex_);
  return account_;
}

}  // namespace engine::platformsvc
