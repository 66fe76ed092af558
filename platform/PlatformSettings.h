#pragma once
// The SDK identifiers a build carries, read from the "platform" member of "BuildSettings.json" in
// the packaged folder:
//   {"platform": {"crashReportAppId": "0a1b2c3d4e",
//                 "adPermissionSuffix": ".permission.AD_SDK"}}
// A view of the packaged configuration reader (engine/settings/PackagedConfig.h), whose error rule
// it follows: a member of "platform" that is no text gives no identifiers. The program and tests
// may override single values.
#include <optional>
#include <string>
#include <string_view>

namespace vantaro {

class PlatformSettings {
 public:
  static constexpr const char* kFileName = "BuildSettings.json";
  static constexpr std::string_view kCrashReportAppId = "crashReportAppId";
  static constexpr std::string_view kAdPermissionSuffix = "adPermissionSuffix";

  // The configured text of `key` (one of the two above), or none; an empty text is none.
  static std::optional<std::string> Get(std::string_view key);
  // Overrides the file's value for this run (none removes the override).
  static void Set(std::string_view key, std::optional<std::string> value);
  // Drops every override, and what was read of the file (the next use reads it again).
  static void Reset();
};

}  // namespace vantaro
