#pragma once
// Deployment data that a build carries: the host of each server environment, and the size at
// which the log file and the platform's record files (analytics events, activity calls) start
// anew. Read from "BuildSettings.json" in the packaged folder:
//   {"serverHosts": {"Orvia2": "api.example.org", "Test": "10.0.0.5"}, "logRotateBytes": 1048576}
// "logRotateBytes" left out keeps the engine's 1 MiB; 0 lets the files grow without bound.
// A view of the packaged configuration reader (engine/settings/PackagedConfig.h), whose error rule
// it follows: a member of the wrong kind gives no hosts and no limit. The program and tests may
// override single hosts.
#include <cstdint>
#include <optional>
#include <string>

#include "core/Server.h"

namespace vantaro {

class BuildSettings {
 public:
  static constexpr const char* kFileName = "BuildSettings.json";

  // The configured host of an environment, or none.
  static std::optional<std::string> ServerHost(Server server);
  // Overrides the file's value for this run (an empty host removes the override).
  static void SetServerHost(Server server, std::string host);
  // The file's "logRotateBytes", or none when it does not set it.
  static std::optional<uint64_t> LogRotateBytes();
  // Gives the engine the file's size limit for the log file and the record files (the launch
  // component does this when it is created); without one in the file the limits stay as they are.
  static void ApplyFileLimits();
  // Drops every override, and what was read of the file (the next use reads it again).
  static void Reset();
};

}  // namespace vantaro
