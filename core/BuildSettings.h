#pragma once
// Deployment data that a build carries: the host of each server environment (and, later, SDK
// identifiers). Read from "BuildSettings.json" in the packaged folder:
//   {"serverHosts": {"Orvia2": "api.example.org", "Test": "10.0.0.5"}}
// The program and tests may override single values.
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
  // Drops what was read and every override; the file is read again on next use.
  static void Reset();
};

}  // namespace vantaro
