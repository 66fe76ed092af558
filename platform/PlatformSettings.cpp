/*
 * Looks up a setting in two layers: overrides held in a process-wide map win, and the packaged
 * file is consulted only when the map has no entry for the key. Set changes the map alone and
 * never writes the file.
 */
#include "platform/PlatformSettings.h"

#include <map>

#include "engine/settings/PackagedConfig.h"

namespace vantaro {
namespace {

struct PlatformSection {
  std::string crashReportAppId;
  std::string adPermissionSuffix;
  static void DeclareFields(engine::FieldList<PlatformSection>& f) {
    f(PlatformSettings::kCrashReportAppId, &PlatformSection::crashReportAppId)(PlatformSettings::kAdPermissionSuffix,
                                                                                &PlatformSection::adPermissionSuffix);
  }
};

// This view's member of the file.
struct PlatformFile {
  PlatformSection platform;
  static void DeclareFields(engine::FieldList<PlatformFile>& f) { f("platform", &PlatformFile::platform); }
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
// std::less<> lets find take a string_view without building a std::string.
std::map<std::string, std::string, std::less<>>& platformOverrides() {
  static std::map<std::string, std::string, std::less<>> values;
  return values;
}

}  // namespace

std::optional<std::string> PlatformSettings::Get(std::string_view key) {
  if (auto it = platformOverrides().find(key); it != platformOverrides().end()) return it->second;
  const PlatformSection section = engine::PackagedConfig::View<PlatformFile>(kFileName).platform;
  // Points into the local `section`, which is why the text is returned as a copy. A key other than
  // the two known ones leaves it null and so reads as none.
  const std::string* value = key == kCrashReportAppId      ? &section.crashReportAppId
                             : key == kAdPermissionSuffix ? &section.adPermissionSuffix
                                                          : nullptr;
  if (value == nullptr || value->empty()) return std::nullopt;
  return *value;
}

void PlatformSettings::Set(std::string_view key, std::optional<std::string> value) {
  if (value) platformOverrides()[std::string(key)] = std::move(*value);
  else if (auto it = platformOverrides().find(key); it != platformOverrides().end()) platformOverrides().erase(it);
}

void PlatformSettings::Reset() {
  platformOverrides().clear();
  engine::PackagedConfig::Forget(kFileName);
}

}  // namespace vantaro
