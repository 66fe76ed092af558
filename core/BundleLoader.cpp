#include "core/BundleLoader.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/ABInfo.h"
#include "core/HttpDownLoad.h"
#include "core/RecordFetch.h"
#include "core/ResourceFiles.h"
#include "engine/asset/AssetBundle.h"
#include "engine/io/Files.h"
#include "engine/io/PersistentLayout.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"

namespace vantaro {

void BundleLoader::Awake() {
  platformPath = "/" + std::string(engine::PersistentName(engine::Persistent::WebBundles)) + platform;
  bundlePath = engine::PersistentPath(engine::Persistent::WebBundles) + platform + "/";
  VersionPath_P = bundlePath + "Version.txt";
  engine::fs::CreateDirectories(bundlePath);
  engine::Log::Info(bundlePath);
  // A download killed in the middle of its replace leaves its temporary file behind.
  ResourceFiles::RemoveStaleTemporaries(bundlePath);
  absVersionConfig_P = std::make_shared<VersionConfig>();
  if (engine::fs::IsFile(VersionPath_P)) {
    // A local manifest that does not read is no worse than none: the next FixBundles replaces it.
    try {
      const std::optional<std::string> text = engine::fs::ReadText(VersionPath_P);
      if (!text) throw engine::IoError("cannot read " + VersionPath_P);
      *absVersionConfig_P = VersionConfig::Parse(*text);
    } catch (const std::exception& e) {
      engine::Log::Warning("the web-bundle manifest " + VersionPath_P + " is unusable: " + e.what());
    }
  }
}

void BundleLoader::SaveVersion() {
  const std::string text = absVersionConfig_P ? absVersionConfig_P->ToFileText() : VersionConfig().ToFileText();
  engine::fs::AtomicReplace(VersionPath_P, text);
}

engine::Task BundleLoader::DoLoadVersion(std::string path, VersionCallback onComplete, TextCallback onError) {
  std::function<void(VersionConfig)> deliver = [onComplete = std::move(onComplete)](VersionConfig config) {
    if (onComplete) onComplete(config);
  };
  // Without the start line the resource loader's fetch writes.
  engine::Task fetch = FetchRecord<VersionConfig>(std::move(path), "", "DoLoadVersion", VersionConfig::Parse,
                                                  std::move(deliver), std::move(onError));
  co_await fetch;
}

void BundleLoader::FixBundles(Callback onComplete, TextCallback onError) {
  StartCoroutine(DoFixBundles(std::move(onComplete), std::move(onError)));
}

engine::Task BundleLoader::DoFixBundles(Callback onComplete, TextCallback onError) {
  std::optional<VersionConfig> server;
  VersionCallback got = [&server](const VersionConfig& config) { server = config; };
  TextCallback failed = onError;
  std::string path = serverResPath + "Version.txt";
  engine::Task fetch = DoLoadVersion(path, got, failed);
  co_await fetch;
  if (!server) co_return;  // reported by DoLoadVersion

  std::string error;
  try {
    // A manifest naming a path outside the bundle folder is refused whole: nothing of it is
    // deleted, adopted or saved.
    for (const auto& [name, digest] : server->fileList)
      if (auto unsafe = ResourceFiles::UnsafeName(name, bundlePath)) throw std::runtime_error(*unsafe);
    *absVersionConfig_Server = std::move(*server);
    if (!absVersionConfig_P) absVersionConfig_P = std::make_shared<VersionConfig>();
    if (absVersionConfig_P->resVersion < absVersionConfig_Server->resVersion) {
      std::stack<DownLoadFileInfo> difference = absVersionConfig_P->CompareVersion(*absVersionConfig_Server);
      for (; !difference.empty(); difference.pop()) {
        const std::string& name = difference.top().fileName;
        // Names only the local manifest has were not checked above.
        if (ResourceFiles::UnsafeName(name, bundlePath)) continue;
        engine::fs::DeleteFile(bundlePath + name);
      }
    }
    *absVersionConfig_P = *absVersionConfig_Server;
    SaveVersion();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) {
    engine::Log::Error("FixBundles: " + error);
    if (onError) onError(error);
    co_return;
  }
  if (onComplete) onComplete();
}

void BundleLoader::LoadBundle(const std::string& name, BundleCallback callBack, bool forceLoad) {
  const std::string fileName = name + suffix;
  if (auto unsafe = ResourceFiles::UnsafeName(fileName, bundlePath)) {
    engine::Log::Error("LoadBundle: " + *unsafe);
    if (callBack) callBack(nullptr);
    return;
  }
  const std::string filePath = bundlePath + fileName;
  // The engine loads one copy of a bundle at a time: while the bundle is loaded, its file cannot be
  // loaded a second time, so the loaded one is what a request gets (and a forced reload cannot
  // replace it).
  if (std::shared_ptr<ABInfo> loaded = StillLoaded(filePath)) {
    if (callBack) callBack(loaded);
    return;
  }
  if (forceLoad) {
    engine::fs::DeleteFile(filePath);
  } else if (engine::fs::IsFile(filePath)) {
    std::string failure;
    try {
      std::shared_ptr<ABInfo> info = LoadLocalBundle(filePath);
      if (!info->ab) throw std::runtime_error("the web bundle " + filePath + " cannot be loaded");
      if (callBack) callBack(info);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!failure.empty()) {
      LoadBundle(name, callBack, true);
      engine::Log::Error(failure);
    }
    return;
  }
  const std::string resPath = ResourceFiles::FileUrl(serverResPath, fileName);
  if (CheckDownLoadingDic(resPath, std::move(callBack))) LoadWebBundle(resPath, filePath, fileName);
}

std::shared_ptr<ABInfo> BundleLoader::StillLoaded(const std::string& filePath) {
  auto it = loadedBundles.find(filePath);
  if (it != loadedBundles.end()) {
    std::shared_ptr<ABInfo> info = it->second.lock();
    if (info && info->ab && info->ab->path() == filePath) return info;
    loadedBundles.erase(it);
  }
  // Loaded from this file by other means, or its record was dropped without unloading it.
  for (engine::AssetBundle* bundle : engine::AssetBundle::GetAllLoadedAssetBundles()) {
    if (bundle->path() != filePath) continue;
    auto info = std::make_shared<ABInfo>();
    info->ab = engine::Ref<engine::AssetBundle>(bundle);
    info->referenceCount = 1;
    loadedBundles[filePath] = info;
    return info;
  }
  return nullptr;
}

// True obliges the caller to start a download that ends in CallDownLoadCallBack: an entry left
// behind would make later requests for the address wait forever. Of three overlapping requests for
// one address, the first gets true, the other two only join the list.
bool BundleLoader::CheckDownLoadingDic(const std::string& resPath, BundleCallback callBack) {
  auto it = downLoadingDic.find(resPath);
  if (it != downLoadingDic.end()) {
    it->second.push_back(std::move(callBack));
    return false;
  }
  downLoadingDic[resPath].push_back(std::move(callBack));
  return true;
}

void BundleLoader::CallDownLoadCallBack(const std::string& resPath, const std::shared_ptr<ABInfo>& abInfo) {
  // By index and looked up afresh each time: a callback may add waiters, or other downloads.
  for (size_t i = 0;; ++i) {
    auto it = downLoadingDic.find(resPath);
    if (it == downLoadingDic.end() || i >= it->second.size()) break;
    // A copy, since a callback that adds a waiter can reallocate the vector and destroy the
    // function being run.
    BundleCallback callBack = it->second[i];
    if (callBack) callBack(abInfo);
  }
  // Erased last, so a request for the same address made inside a callback joins this list and gets
  // the same result in this pass.
  downLoadingDic.erase(resPath);
}

std::shared_ptr<ABInfo> BundleLoader::LoadLocalBundle(const std::string& path) {
  auto info = std::make_shared<ABInfo>(path);
  if (info->ab) loadedBundles[path] = info;
  return info;
}

void BundleLoader::LoadWebBundle(const std::string& resPath, const std::string& filePath, const std::string& fileName) {
  // A bundle the local manifest lists is checked against its digest; one it does not list (a
  // first launch has no fix-up, so the manifest is still empty) is fetched unchecked.
  std::optional<std::string> digest;
  if (ResourceFiles::verifyMD5()) {
    if (const VersionConfig* local = absVersionConfig_P.get()) {
      auto it = local->fileList.find(fileName);
      if (it != local->fileList.end() && !it->second.empty()) digest = it->second;
    }
  }
  auto* holder = engine::GameObject::Create(std::string(HttpDownLoad::kClassName));
  auto* download = holder->AddComponent<HttpDownLoad>();
  download->ExpectMD5(std::move(digest));
  engine::Ref<BundleLoader> self(this);
  HttpDownLoad::Callback done = [self, resPath, filePath] {
    BundleLoader* loader = self.get();
    if (loader == nullptr) return;
    engine::Log::Info("callBack lo");
    std::shared_ptr<ABInfo> info = loader->LoadLocalBundle(filePath);
    loader->CallDownLoadCallBack(resPath, info->ab ? info : nullptr);
  };
  HttpDownLoad::TextCallback failed = [self, resPath](const std::string& error) {
    engine::Log::Error(error);
    if (BundleLoader* loader = self.get()) loader->CallDownLoadCallBack(resPath, nullptr);
  };
  download->DownLoad(resPath, filePath, std::move(done), std::move(failed));
}

}  // namespace vantaro
