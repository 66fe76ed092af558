#pragma once
// Loader: the resource loader. It computes the resource paths, fetches and stores version
// manifests, reads the channel configuration, loads asset bundles with their dependencies and
// reference counts, loads scenes from bundles or the built-in list, reads the scripts out of the
// script bundle and hands out the engine's built-in resources.
//
// Folder layout (the packaged and the persistent folder are alike below `platformPath`):
//   packaged + "/ChannelConfig.txt"                   channel configuration
//   packaged | persistent + platformPath + "/Version.txt"   manifest
//   packaged | persistent + platformPath + "/" + file       the files a manifest lists
//   ServerResPath + "Version.txt", ServerResPath + file     the resource server
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stack>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/VersionConfig.h"
#include "engine/json/Fields.h"
#include "engine/json/OrderedMap.h"
#include "engine/object/Ref.h"
#include "engine/task/Task.h"

namespace engine {
class AssetBundle;
class AssetBundleManifest;
class AudioClip;
class Material;
class SpriteAtlas;
class Texture2D;
}  // namespace engine

namespace vantaro {

class ABInfo;

class Loader : public MonoSingleton<Loader> {
 public:
  static constexpr std::string_view kClassName = "Loader";

  struct ChannelConfig {
    std::string environment;
    std::string loginSDK;

    static void DeclareFields(engine::FieldList<ChannelConfig>& f) {
      f("environment", &ChannelConfig::environment)("loginSDK", &ChannelConfig::loginSDK);
    }
  };

  using TextCallback = std::function<void(const std::string&)>;
  using VersionCallback = std::function<void(const VersionConfig&)>;
  using ChannelCallback = std::function<void(const ChannelConfig&)>;
  using Callback = std::function<void()>;
  using FlagCallback = std::function<void(bool)>;
  using ProgressCallback = std::function<void(float)>;

  Loader();
  ~Loader() override;

  // ---- paths and manifests ----
  std::string platform = "/Android";
  std::string VersionPath_S;
  std::string VersionPath_P;
  std::string StreamingAssetsPath;
  std::string PersistentDataPath;
  std::string platformPath;
  std::string LocalAssetPath;
  std::string ServerResPath;
  // Shared records, so a script that changes a manifest it read from here changes this one.
  std::shared_ptr<VersionConfig> versionConfig_S = std::make_shared<VersionConfig>();
  std::shared_ptr<VersionConfig> versionConfig_P = std::make_shared<VersionConfig>();
  std::shared_ptr<VersionConfig> versionConfig_Server = std::make_shared<VersionConfig>();
  ChannelConfig channelConfig;

  // ---- bundles and scripts ----
  // Normalised bundle name → loaded bundle, in load order.
  engine::OrderedMap<std::string, std::shared_ptr<ABInfo>> abs;
  engine::Ref<engine::AssetBundleManifest> manifest;
  std::optional<std::unordered_map<std::string, std::string>> luas;

  void LoadChannelConfig(ChannelCallback onLoad, TextCallback onError);
  engine::Task DoLoadChannelConfig(std::string path, ChannelCallback onComplete, TextCallback onError);
  // Fetches and parses a manifest from a URL or a packaged path; uses nothing of the Loader's state.
  engine::Task DoLoadVersion(std::string path, VersionCallback onComplete, TextCallback onError);
  // Writes versionConfig_P to VersionPath_P (atomically: a crash never leaves half a manifest); a
  // missing record is written as a new, empty one.
  void SaveVersion();

  // "ui/Main" and "ui/main.ab" both name the bundle key "ui/main.ab".
  static std::string NormalizeBundleName(std::string_view name);

  // Both read the copy at LocalAssetPath; when it is the persistent one and cannot be loaded, they
  // fall back to the packaged copy (FallBackToPackaged).
  void LoadManifest();
  void LoadLua();
  std::optional<std::string> GetLua(const std::string& key);
  bool HasAssetBundle(const std::string& bundle_name);
  std::shared_ptr<ABInfo> LoadAssetBundle(const std::string& bundle_name);
  void UnLoadBundle(const std::string& bundle_name);
  std::shared_ptr<ABInfo> GetAB(const std::string& abName);

  engine::GameObject* GetGO(const std::string& path);
  engine::AudioClip* GetAudioClip(const std::string& path);
  std::vector<engine::AudioClip*> GetAllAudioClips(const std::string& path);
  engine::SpriteAtlas* GetAtlas(const std::string& path);
  engine::Texture2D* GetTexture(const std::string& path);
  std::optional<std::string> GetTxt(const std::string& path);
  engine::Material* GetMaterial(const std::string& path);

  void LoadSceneLocal(const std::string& sceneName, Callback evt, bool isSingle);
  void LoadScene(const std::string& bundle_name, Callback evt, bool isSingle);
  engine::Task LoadSceneFromLocal(std::string sceneName, Callback evt, bool isSingle);
  engine::Task LoadSceneFromBundle(std::string bundle_name, Callback evt, bool isSingle);

  void ClearAll();
  void ClearBut(const std::vector<std::string>& buts);

  // ---- resource copy and hot update ----
  // Reads the packaged manifest into versionConfig_S and tells whether the persistent folder must
  // be filled from the package (no persistent manifest, or an older one).
  void CheckNeedCopyVersion(FlagCallback callBack, TextCallback onError);
  // Empties the persistent folder and copies every packaged file into it; the persistent manifest
  // is written only once the last file is in place.
  void CopyRes(Callback onComplete, ProgressCallback onChange, TextCallback onError);
  // Deletes the folder `path` with everything below it, if it is a folder.
  void DeleteDirectory(const std::string& path);
  // Fetches the server manifest and applies the difference to the persistent folder file by file.
  void HotUpdate(Callback onComplete, ProgressCallback onChange, TextCallback onError);
  // The copy task: takes names off the stack (last listed first) into the persistent folder.
  engine::Task CopyFiles(std::stack<std::string> _Names, Callback onComplete, ProgressCallback onChange,
                         TextCallback onError);
  // The update task: applies one entry of the difference after the other, saving the persistent
  // manifest after each; the version moves only once every entry is applied.
  engine::Task DoOperationBundles(std::string serverAssetPath, std::stack<DownLoadFileInfo> _fileStack,
                                  Callback onComplete, ProgressCallback onChange, TextCallback onError);

 protected:
  void Init() override;
  // Lets go of the manifest it holds.
  void OnDestroy() override;

 private:
  engine::Task DoCheckNeedCopyVersion(FlagCallback callBack, TextCallback onError);
  void LoadManifestFrom(const std::string& folder);
  void LoadLuaFrom(const std::string& folder);
  // When the persistent copy cannot be loaded: the rest of this run reads the packaged copy, and
  // the persistent manifest is deleted so the next start copies the package again. False when
  // the run reads the packaged copy already.
  bool FallBackToPackaged(const std::string& failure);
  engine::Task DoHotUpdate(Callback onComplete, ProgressCallback onChange, TextCallback onError);
};

}  // namespace vantaro
