#pragma once
// The app's Android activity, called by method name with plain arguments. Nothing comes back
// from a call; results arrive later as result messages addressed to a receiver by name (see
// ResultMessages.h).
//
// DesktopActivity stands in for it on this machine: each call becomes an information line
// ("AndroidActivity.WXShareImg(1, byte[2048])") and a record appended to
// "platform/activity.jsonl" in the persistent folder:
//   {"time": "...", "method": "WXShareImg", "args": [1, {"bytes": 2048, "base64": "..."}]}
// It keeps the calls in memory for tests, can be told to fail a method (as the platform raises),
// and answers methods listed under "activity"/"answers" in the desktop configuration by sending
// the configured result message.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/io/PersistentLayout.h"

namespace engine::platformsvc {

// An error raised by the platform side (no activity, no such method, a failure in the method).
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The platform's 32-bit int, boolean, string and byte array (bytes are the platform's signed
// bytes).
using ActivityArg = std::variant<int32_t, bool, std::string, std::vector<int8_t>>;

struct ActivityCall {
  std::string method;
  std::vector<ActivityArg> args;
};

// How a call reads in the log: "WXLaunchMiniProgram(\"id\", \"pages/a\", 0)".
std::string Describe(const ActivityCall& call);

class AndroidActivity {
 public:
  virtual ~AndroidActivity() = default;
  // Calls the named method; throws PlatformError when the platform raises.
  virtual void Call(std::string_view method, std::vector<ActivityArg> args) = 0;
};

class DesktopActivity : public AndroidActivity {
 public:
  static constexpr std::string_view kRecordFile = "platform/activity.jsonl";
  static_assert(kRecordFile.starts_with(PersistentName(Persistent::PlatformRecords)));
  // The receiver configured answers go to.
  static constexpr std::string_view kDefaultReceiver = "MySDK";

  void Call(std::string_view method, std::vector<ActivityArg> args) override;

  // Calls so far, in order (thread-safe copies).
  std::vector<ActivityCall> calls() const;
  void ClearCalls();
  // Calls of `method` raise PlatformError(message) until cleared with an empty message.
  void SetFailure(std::string method, std::string message);

 private:
  mutable std::mutex mutex_;
  std::vector<ActivityCall> calls_;
  std::map<std::string, std::string, std::less<>> failures_;
};

}  // namespace engine::platformsvc
