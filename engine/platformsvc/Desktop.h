#pragma once
// What the desktop stand-ins of the phone's services share: their configuration file and the
// JSON-lines files they keep in the persistent folder.
//
// The configuration is "DesktopPlatform.json" in the packaged folder, read by the packaged
// configuration reader (engine/settings/PackagedConfig.h, which also gives its error rule); every
// member is optional:
//   {"permissions": {"granted": ["android.permission.VIBRATE"]},   // "*" grants all (the default)
//    "xiaomi": {"loginCode": 0, "uid": 10086, "sessionId": "s-1", "nikename": "Ann",
//               "exitCode": 10001},
//    "activity": {"answers": {"WXLogin": {"method": "OnWxLoginCallBack", "text": "ok"}}}}
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Value.h"

namespace engine::platformsvc {

inline constexpr std::string_view kDesktopConfigFile = "DesktopPlatform.json";

// The member `section` of the configuration (null when absent or the file is broken).
const json::Value& DesktopConfig(std::string_view section);
// Forgets the configuration read so far (tests write a new file).
void ReloadDesktopConfig();

// Appends `record` as one line of compact JSON to `<persistent>/<relativePath>`, creating the
// folder. Failures are logged as errors and reported as false. A file that the records would take
// past the record-file limit starts anew, the full one kept as "<file>.1" (replacing the one kept
// before).
bool AppendJsonLine(std::string_view relativePath, const json::Value& record);
bool AppendJsonLines(std::string_view relativePath, const std::vector<json::Value>& records);

// The size limit of the JSON-lines files (0: none); 1 MiB unless set (from the build setting
// "logRotateBytes").
void SetRecordFileLimit(uint64_t bytes);
uint64_t RecordFileLimit();

// The current time as UTC "YYYY-MM-DD hh:mm:ss.mmm".
std::string UtcTimestamp();

}  // namespace engine::platformsvc
