#include "core/BuildSettings.h"

#include <map>

#include "engine/io/Files.h"
#include "engine/json/Json.h"
#include "engine/log/Log.h"
#include "engine/platformsvc/Desktop.h"

namespace vantaro {
namespace {

// The file's record: environment name -> host.
struct BuildSettingsFile {
  std::map<std::string, std::string> serverHosts;
  std::optional<uint64_t> logRotateBytes;
  static void DeclareFields(engine::FieldList<BuildSettingsFile>& f) {
    f("serverHosts", &BuildSettingsFile::serverHosts)("logRotateBytes", &BuildSettingsFile::logRotateBytes);
  }
};

struct Settings {
  bool loaded = false;
  std::string loadedFrom;  // packaged folder the file was read from
  std::map<Server, std::string> fileHosts;
  std::map<Server, std::string> overrides;
  std::optional<uint64_t> logRotateBytes;
};

Settings& settings() {
  static Settings s;
  return s;
}

void LoadIfNeeded() {
  Settings& s = settings();
  const std::string& folder = engine::Paths::packaged();
  if (s.loaded && s.loadedFrom == folder) return;
  s.loaded = true;
  s.loadedFrom = folder;
  s.fileHosts.clear();
  s.logRotateBytes.reset();
  const std::string path = folder + "/" + BuildSettings::kFileName;
  auto text = engine::fs::ReadText(path);
  if (!text) return;
  std::string error;
  auto file = engine::json::TryRead<BuildSettingsFile>(*text, &error);
  if (!file) {
    engine::Log::Error("BuildSettings: " + path + ": " + error);
    return;
  }
  s.logRotateBytes = file->logRotateBytes;
  for (int i = kFirstServer; i <= kLastServer; ++i) {
    Server server = static_cast<Server>(i);
    auto it = file->serverHosts.find(std::string(ServerName(server)));
    if (it != file->serverHosts.end() && !it->second.empty()) s.fileHosts[server] = it->second;
  }
}

}  // namespace

std::optional<std::string> BuildSettings::ServerHost(Server server) {
  LoadIfNeeded();
  Settings& s = settings();
  if (auto it = s.overrides.find(server); it != s.overrides.end()) return it->second;
  if (auto it = s.fileHosts.find(server); it != s.fileHosts.end()) return it->second;
  return std::nullopt;
}

std::optional<uint64_t> BuildSettings::LogRotateBytes() {
  LoadIfNeeded();
  return settings().logRotateBytes;
}

void BuildSettings::ApplyFileLimits() {
  const std::optional<uint64_t> bytes = LogRotateBytes();
  if (!bytes) return;
  engine::Log::SetFileLimit(*bytes);
  engine::platformsvc::SetRecordFileLimit(*bytes);
}

void BuildSettings::SetServerHost(Server server, std::string host) {
  if (host.empty())
    settings().overrides.erase(server);
  else
    settings().overrides[server] = std::move(host);
}

void BuildSettings::Reset() { settings() = Settings{}; }

}  // namespace vantaro
