#pragma once
// BundleLoader: the web bundles, fetched from the server when a script first asks for one and kept
// in a folder of their own ("/ABS/Android/" in the persistent folder) with a local manifest in the
// Version.txt format. FixBundles brings that manifest to the server's and removes outdated copies;
// LoadBundle loads a bundle from its local copy or downloads it first, one download per bundle
// however many requests wait for it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/VersionConfig.h"
#include "engine/task/Task.h"

namespace vantaro {

class ABInfo;

class BundleLoader : public MonoSingleton<BundleLoader> {
 public:
  static constexpr std::string_view kClassName = "BundleLoader";
  using Callback = std::function<void()>;
  using TextCallback = std::function<void(const std::string&)>;
  using BundleCallback = std::function<void(std::shared_ptr<ABInfo>)>;
  using VersionCallback = std::function<void(const VersionConfig&)>;

  std::string platform = "/Android";
  // The server's web-bundle folder, ending in "/".
  std::string serverResPath;
  // The local web-bundle manifest: always the last server manifest FixBundles fetched.
  std::shared_ptr<VersionConfig> absVersionConfig_P = std::make_shared<VersionConfig>();

  // Fetches the server's manifest, deletes the local copies it lists as changed, vanished or new
  // (when it is newer), then adopts it, newer or not, and saves it.
  void FixBundles(Callback onComplete, TextCallback onError);
  // Calls back with the bundle `name` (".ab" appended, case kept), or with none when it could not
  // be had. A bundle missing locally is downloaded, and checked against the local manifest's
  // digest when it lists one. While a bundle is loaded, asking again gives the same ABInfo.
  // forceLoad discards the local copy first (unless the bundle is loaded).
  void LoadBundle(const std::string& name, BundleCallback callBack, bool forceLoad);

  // The folder the bundles are kept in, ending in "/".
  const std::string& BundlePath() const { return bundlePath; }

 protected:
  // This class's own creation step: the paths, the folder and the local manifest.
  void Awake() override;

 private:
  void SaveVersion();
  engine::Task DoLoadVersion(std::string path, VersionCallback onComplete, TextCallback onError);
  engine::Task DoFixBundles(Callback onComplete, TextCallback onError);
  bool CheckDownLoadingDic(const std::string& resPath, BundleCallback callBack);
  void CallDownLoadCallBack(const std::string& resPath, const std::shared_ptr<ABInfo>& abInfo);
  std::shared_ptr<ABInfo> LoadLocalBundle(const std::string& path);
  // The bundle loaded from `filePath` while it is still loaded, else none.
  std::shared_ptr<ABInfo> StillLoaded(const std::string& filePath);
  void LoadWebBundle(const std::string& resPath, const std::string& filePath, const std::string& fileName);

  std::string platformPath;
  std::string bundlePath;
  std::string VersionPath_P;
  std::string suffix = ".ab";
  // Server address of a bundle in flight → the callbacks waiting for it, in request order.
  std::unordered_map<std::string, std::vector<BundleCallback>> downLoadingDic;
  std::shared_ptr<VersionConfig> absVersionConfig_Server = std::make_shared<VersionConfig>();
  // Local copy → the bundle handed out from it, while its receivers hold it.
  std::unordered_map<std::string, std::weak_ptr<ABInfo>> loadedBundles;
};

}  // namespace vantaro
