#include "core/BuildSettings.h"

#include <map>

#include "engine/log/Log.h"
#include "engine/platformsvc/Desktop.h"
#include "engine/settings/PackagedConfig.h"

namespace vantaro {
namespace {

// This view's members of the file: environment name -> host, and the size limit.
struct BuildSettingsFile {
  std::map<std::string, std::string> serverHosts;
  std::optional<uint64_t> logRotateBytes;
  static void DeclareFields(engine::FieldList<BuildSettingsFile>& f) {
    f("serverHosts", &BuildSettingsFile::serverHosts)("logRotateBytes", &BuildSettingsFile::logRotateBytes);
  }
};

BuildSettingsFile FileSettings() { return engine::PackagedConfig::View<BuildSettingsFile>(BuildSettings::kFileName); }

std::map<Server, std::string>& hostOverrides() {
  static std::map<Server, std::string> hosts;
  return hosts;
}

}  // namespace

std::optional<std::string> BuildSettings::ServerHost(Server server) {
  if (auto it = hostOverrides().find(server); it != hostOverrides().end()) return it->second;
  const BuildSettingsFile file = FileSettings();
  if (auto it = file.serverHosts.find(std::string(ServerName(server))); it != file.serverHosts.end() && !it->second.empty())
    return it->second;
  return std::nullopt;
}

std::optional<uint64_t> BuildSettings::LogRotateBytes() { return FileSettings().logRotateBytes; }

void BuildSettings::ApplyFileLimits() {
  const std::optional<uint64_t> bytes = LogRotateBytes();
  if (!bytes) return;
  engine::Log::SetFileLimit(*bytes);
  engine::platformsvc::SetRecordFileLimit(*bytes);
}

void BuildSettings::SetServerHost(Server server, std::string host) {
  if (host.empty())
    hostOverrides().erase(server);
  else
    hostOverrides()[server] = std::move(host);
}

void BuildSettings::Reset() {
  hostOverrides().clear();
  engine::PackagedConfig::Forget(kFileName);
}

}  // namespace vantaro
