/*
 * Answers lookups of build settings from a cache filled on the first Get. Overrides are consulted
 * before values read from the file, and they survive a reload; only Reset drops both.
 */
#include "platform/PlatformSettings.h"

#include <map>

#include "engine/io/Files.h"
#include "engine/json/Value.h"
#include "engine/log/Log.h"

namespace vantaro {
namespace {

struct Cache {
  bool loaded = false;
  std::string folder;
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> file;
  std::map<std::string, std::string, std::less<>> overrides;
};

Cache& cache() {
  static Cache c;
  return c;
}

void LoadIfNeeded() {
  Cache& c = cache();
  const std::string& folder = engine::Paths::packaged();
  // A changed packaged folder causes a new read.
  if (c.loaded && c.folder == folder) return;
  // Marked before reading, so a missing or malformed file is not tried again for the same folder
  // until Reset.
  c.loaded = true;
  c.folder = folder;
  c.file.clear();
  const std::string path = engine::fs::Join(folder, PlatformSettings::kFileName);
  auto text = engine::fs::ReadText(path);
  if (!text) return;
  auto root = engine::json::TryParse(*text);
  if (!root || !root->isObject()) {
    engine::Log::Error("PlatformSettings: " + path + " is not a JSON object");
    return;
  }
  for (const auto& member : (*root)["platform"].members())
    if (member.value.isString() && !member.value.AsString().empty()) c.file[member.key] = member.value.AsString();
}

}  // namespace

std::optional<std::string> PlatformSettings::Get(std::string_view key) {
  LoadIfNeeded();
  Cache& c = cache();
  // An override counts even when its text is empty, whereas empty texts in the file are skipped on
  // loading.
  if (auto it = c.overrides.find(key); it != c.overrides.end()) return it->second;
  if (auto it = c.file.find(key); it != c.file.end()) return it->second;
  return std::nullopt;
}

void PlatformSettings::Set(std::string_view key, std::optional<std::string> value) {
  Cache& c = cache();
  if (value) c.overrides[std::string(key)] = std::move(*value);
  else if (auto it = c.overrides.find(key); it != c.overrides.end()) c.overrides.erase(it);
}

void PlatformSettings::Reset() { cache() = Cache{}; }

}  // namespace vantaro
