/*
 * Parses packaged JSON files on first use and keeps the results by name in one process-wide map.
 * File and Report both go through Load, which reads again when the packaged folder's generation
 * differs from the one stored in the entry. Failures leave the root null and pass through a
 * per-entry set of reasons, so repeated lookups neither reread the file nor repeat the log line.
 */
#include "engine/settings/PackagedConfig.h"

#include <cstdint>
#include <map>
#include <set>

#include "engine/io/Files.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

struct ConfigFile {
  uint64_t generation = 0;  // Paths::packagedGeneration() when read
  json::Value root;
  // Reasons already logged; a reread replaces the whole record, so the same reason can then be
  // logged again.
  std::set<std::string, std::less<>> reported;
};

std::map<std::string, ConfigFile, std::less<>>& files() {
  static std::map<std::string, ConfigFile, std::less<>> all;
  return all;
}

void ReportOnce(ConfigFile& file, std::string_view name, std::string_view reason) {
  if (!file.reported.emplace(reason).second) return;
  std::string_view stem = name;
  if (stem.ends_with(".json")) stem.remove_suffix(5);
  Log::Error(std::string(stem) + ": " + PackagedConfig::PathOf(name) + ": " + std::string(reason));
}

// The whole file is unusable.
void ReportFile(ConfigFile& file, std::string_view name, const std::string& reason) {
  ReportOnce(file, name,
             reason + "; " + std::string(name) + " is not a JSON object, so every setting in it keeps its default");
}

ConfigFile& Load(std::string_view name) {
  auto& all = files();
  const uint64_t generation = Paths::packagedGeneration();
  auto it = all.find(name);
  // Missing and broken files hit this too: their null root counts as an answer for the current
  // generation.
  if (it != all.end() && it->second.generation == generation) return it->second;
  if (it == all.end()) it = all.emplace(std::string(name), ConfigFile{}).first;
  ConfigFile& file = it->second;
  // Clearing before the early returns keeps a failed reread from serving the previous folder's
  // settings.
  file = ConfigFile{};
  file.generation = generation;
  const std::string path = PackagedConfig::PathOf(name);
  if (path.empty() || !fs::Exists(path)) return file;
  const std::optional<std::string> text = fs::ReadText(path);
  if (!text) {
    ReportFile(file, name, "cannot be read");
    return file;
  }
  std::string error;
  std::optional<json::Value> parsed = json::TryParse(*text, &error);
  if (!parsed) {
    ReportFile(file, name, error);
  } else if (!parsed->isObject()) {
    ReportFile(file, name, std::string("expected a JSON object, got ") + json::TypeName(parsed->type()));
  } else {
    file.root = std::move(*parsed);
  }
  return file;
}

}  // namespace

const json::Value& PackagedConfig::File(std::string_view name) { return Load(name).root; }

void PackagedConfig::Report(std::string_view name, std::string_view reason) { ReportOnce(Load(name), name, reason); }

std::string PackagedConfig::PathOf(std::string_view name) {
  const std::string& folder = Paths::packaged();
  return folder.empty() ? std::string() : fs::Join(folder, name);
}

void PackagedConfig::Forget(std::string_view name) {
  auto& all = files();
  // Erasing destroys the parsed document, so references obtained from File dangle afterwards.
  if (auto it = all.find(name); it != all.end()) all.erase(it);
}

}  // namespace engine
