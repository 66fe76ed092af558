#include "core/Loader.h"

#include <cctype>

#include "core/ABInfo.h"
#include "core/GameLaunch.h"
#include "core/ManifestJournal.h"
#include "core/ResourceFiles.h"
#include "engine/io/Files.h"
#include "engine/json/Json.h"
#include "engine/log/Log.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRoundTrip.h"

namespace vantaro {
namespace {

// The fetch that both the manifest and the channel configuration go through: GET `path` (a URL or
// a packaged path), log and report failures, parse the body. A body that is empty or does not
// parse is reported through onError instead of being taken for an empty record.
template <class Record, class Parse>
engine::Task Fetch(std::string path, std::string startText, std::string failText, Parse parse,
                   std::function<void(Record)> onComplete, std::function<void(const std::string&)> onError) {
  engine::Log::Info(startText + path);
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(path);
  ResourceFiles::Limit(*request);
  engine::WebRoundTrip trip(std::move(request));
  engine::WebResponse response = co_await trip;
  std::string error = std::move(response.error);
  std::string body = response.ok() ? std::move(response.body) : std::string();

  if (!response.ok()) {
    engine::Log::Info(failText + ":" + path);
    engine::Log::Error(failText + error);
    if (onError) onError(error);
    co_return;
  }
  std::optional<Record> record;
  try {
    if (body.empty()) throw engine::json::JsonError("the answer is empty");
    record = parse(body);
  } catch (const std::exception& e) {
    error = "invalid answer from " + path + ": " + e.what();
  }
  if (!record) {
    engine::Log::Error(failText + error);
    if (onError) onError(error);
    co_return;
  }
  if (onComplete) onComplete(std::move(*record));
}

}  // namespace

Loader::Loader() = default;
Loader::~Loader() = default;

void Loader::Init() {
  platformPath = "/RES" + platform;
  StreamingAssetsPath = engine::Paths::packaged() + platformPath;
  PersistentDataPath = engine::Paths::persistent() + platformPath;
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
  engine::Task fetch = Fetch<ChannelConfig>(std::move(path), "loadChannelConfig", "DoLoadChannelConfig",
                                            engine::json::Read<ChannelConfig>, std::move(store), std::move(onError));
  co_await fetch;
}

engine::Task Loader::DoLoadVersion(std::string path, VersionCallback onComplete, TextCallback onError) {
  std::function<void(VersionConfig)> deliver = [onComplete = std::move(onComplete)](VersionConfig config) {
    if (onComplete) onComplete(config);
  };
  engine::Task fetch = Fetch<VersionConfig>(std::move(path), "loadVersion", "DoLoadVersion", VersionConfig::Parse,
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
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (key.size() < 3 || key.compare(key.size() - 3, 3, ".ab") != 0) key += ".ab";
  return key;
}

}  // namespace vantaro
