#include "core/Loader.h"

#include <cctype>

#include "core/ABInfo.h"
#include "core/GameLaunch.h"
#include "core/ManifestJournal.h"
#include "core/RecordFetch.h"
#include "engine/io/Files.h"
#include "engine/io/PersistentLayout.h"
#include "engine/json/Json.h"
#include "engine/log/Log.h"

namespace vantaro {

Loader::Loader() = default;
Loader::~Loader() = default;

void Loader::Init() {
  // The packaged folder holds its resources the way the persistent folder does.
  platformPath = "/" + std::string(engine::PersistentName(engine::Persistent::Resources)) + platform;
  StreamingAssetsPath = engine::Paths::packaged() + platformPath;
  PersistentDataPath = engine::PersistentPath(engine::Persistent::Resources) + platform;
  LocalAssetPath = GameLaunch::Instance()->assetsFromStreaming ? StreamingAssetsPath : PersistentDataPath;
  VersionPath_S = StreamingAssetsPath + "/Version.txt";
  VersionPath_P = PersistentDataPath + "/Version.txt";
  engine::Log::Info(LocalAssetPath);
}

void Loader::LoadChannelConfig(ChannelCallback onLoad, TextCallback onError) {
  StartCoroutine(DoLoadChannelConfig(engine::Paths::packaged() + "/ChannelConfig.txt", std::move(onLoad),
                                     std::move(onError)));
}

engine::Task Loader::DoLoadChannelConfig(std::string path, ChannelCallback onComplete, TextCallback onError) {
  engine::Ref<Loader> self(this);
  std::function<void(ChannelConfig)> store = [self, onComplete = std::move(onComplete)](ChannelConfig config) {
    if (Loader* loader = self.get()) loader->channelConfig = config;
    if (onComplete) onComplete(config);
  };
  engine::Task fetch = FetchRecord<ChannelConfig>(std::move(path), "loadChannelConfig", "DoLoadChannelConfig",
                                            engine::json::Read<ChannelConfig>, std::move(store), std::move(onError));
  co_await fetch;
}

engine::Task Loader::DoLoadVersion(std::string path, VersionCallback onComplete, TextCallback onError) {
  std::function<void(VersionConfig)> deliver = [onComplete = std::move(onComplete)](VersionConfig config) {
    if (onComplete) onComplete(config);
  };
  engine::Task fetch = FetchRecord<VersionConfig>(std::move(path), "loadVersion", "DoLoadVersion", VersionConfig::Parse,
                                            std::move(deliver), std::move(onError));
  co_await fetch;
}

void Loader::SaveVersion() {
  const std::string text = versionConfig_P ? versionConfig_P->ToFileText() : VersionConfig().ToFileText();
  engine::fs::AtomicReplace(VersionPath_P, text);
  // Saved whole, the manifest holds everything the journal recorded.
  ManifestJournal::Discard(VersionPath_P);
}

std::string Loader::NormalizeBundleName(std::string_view name) {
  std::string key(name);
  // The cast matters for bytes above 127: as negative char values they would be undefined input
  // for tolower.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The length is tested first because size() - 3 would wrap around for shorter names. Lowercasing
  // has already happened, so "UI/Main.AB" becomes "ui/main.ab" without a second suffix, while "ab"
  // becomes "ab.ab" and an empty name ".ab".
  if (key.size() < 3 || key.compare(key.size() - 3, 3, ".ab") != 0) key += ".ab";
  return key;
}

}  // namespace vantaro
