// The bundle side of Loader: the manifest, the reference-counted bundle table, the script table,
// scenes from bundles and from the built-in list, and the built-in resource getters.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/ABInfo.h"
#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "engine/asset/AssetBundle.h"
#include "engine/asset/AssetBundleManifest.h"
#include "engine/asset/AudioClip.h"
#include "engine/asset/Material.h"
#include "engine/asset/Resources.h"
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/TextAsset.h"
#include "engine/asset/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"

namespace vantaro {
namespace {

constexpr std::string_view kManifestAsset = "AssetBundleManifest";
constexpr std::string_view kLuaBundle = "/lua.ab";
constexpr std::string_view kEmptyScene = "empty";
constexpr std::string_view kManifestMissing = "依赖文件还未加载";
constexpr std::string_view kBundleMissing = "加载的Bundle不存在！";
constexpr std::string_view kSceneBundleBroken = "场景资源出错";

// Follows the dependencies of one bundle while alive. A manifest the packer wrote has no cycles;
// one that does must end in an error line, not in endless recursion, so a name already on the
// walk's stack is not followed again.
class DependencyWalk {
 public:
  DependencyWalk(std::vector<std::string>& stack, const std::string& name) : stack_(stack) {
    entered_ = std::find(stack.begin(), stack.end(), name) == stack.end();
    if (entered_) {
      stack.push_back(name);
    } else {
      engine::Log::Error("bundle dependency cycle through \"" + name + "\"");
    }
  }
  ~DependencyWalk() {
    if (entered_) stack_.pop_back();
  }
  DependencyWalk(const DependencyWalk&) = delete;
  DependencyWalk& operator=(const DependencyWalk&) = delete;
  bool entered() const { return entered_; }

  // One stack for loads and one for unloads: an unload inside a failed load is a walk of its own.
  static std::vector<std::string>& Loading() {
    static std::vector<std::string> stack;
    return stack;
  }
  static std::vector<std::string>& Unloading() {
    static std::vector<std::string> stack;
    return stack;
  }

 private:
  std::vector<std::string>& stack_;
  bool entered_;
};

engine::LoadSceneMode ModeFor(bool isSingle) {
  return isSingle ? engine::LoadSceneMode::Single : engine::LoadSceneMode::Additive;
}

bool AssetsFromResource() { return GameLaunch::Instance()->assetsFromResource; }

}  // namespace

// ---- manifest and scripts ----

void Loader::LoadManifest() {
  if (AssetsFromResource()) return;
  try {
    LoadManifestFrom(LocalAssetPath);
  } catch (const std::runtime_error& e) {
    if (!FallBackToPackaged(e.what())) throw;
    LoadManifestFrom(LocalAssetPath);
  }
}

void Loader::LoadManifestFrom(const std::string& folder) {
  const std::string path = folder + platform;
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
  if (bundle == nullptr) throw std::runtime_error("LoadManifest: cannot load the bundle manifest '" + path + "'");
  auto* loaded = bundle->LoadAsset<engine::AssetBundleManifest>(kManifestAsset);
  // The manifest outlives its bundle; held, so that releasing unused assets leaves it alone.
  if (loaded != nullptr) engine::Resources::Hold(loaded);
  bundle->Unload(false);
  if (loaded == nullptr)
    throw std::runtime_error("LoadManifest: '" + path + "' holds no asset \"" + std::string(kManifestAsset) + "\"");
  if (engine::AssetBundleManifest* previous = manifest.get()) engine::Resources::Release(previous);
  manifest = engine::Ref<engine::AssetBundleManifest>(loaded);
}

void Loader::LoadLua() {
  if (AssetsFromResource()) return;
  try {
    LoadLuaFrom(LocalAssetPath);
  } catch (const std::runtime_error& e) {
    if (!FallBackToPackaged(e.what())) throw;
    LoadLuaFrom(LocalAssetPath);
  }
}

void Loader::LoadLuaFrom(const std::string& folder) {
  const std::string path = folder + std::string(kLuaBundle);
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
  if (bundle == nullptr) throw std::runtime_error("LoadLua: cannot load the script bundle '" + path + "'");
  // Filled aside and swapped in whole, so a broken script bundle leaves the scripts as they were.
  std::unordered_map<std::string, std::string> table;
  std::string duplicate;
  for (const engine::TextAsset* script : bundle->LoadAllAssets<engine::TextAsset>()) {
    if (!table.emplace(script->name(), std::string(script->text())).second) {
      duplicate = script->name();
      break;
    }
  }
  bundle->Unload(true);  // the texts are copied
  if (!duplicate.empty())
    throw std::runtime_error("LoadLua: the script bundle '" + path + "' holds two scripts named \"" + duplicate + "\"");
  luas = std::move(table);
}

bool Loader::FallBackToPackaged(const std::string& failure) {
  if (LocalAssetPath != PersistentDataPath || PersistentDataPath == StreamingAssetsPath) return false;
  // Left in place, the damaged copy would fail every later start the same way: without the
  // persistent manifest the next start's copy check copies the package again, as a first run does.
  engine::fs::DeleteFile(VersionPath_P);
  engine::Log::Warning("Loader: the persistent resources cannot be used (" + failure +
                       "); this run uses the packaged ones, and the next start copies them again");
  // One set for the whole run: a manifest already read from the persistent copy is read again.
  LocalAssetPath = StreamingAssetsPath;
  if (manifest) LoadManifestFrom(LocalAssetPath);
  return true;
}

std::optional<std::string> Loader::GetLua(const std::string& key) {
  if (!luas) LoadLua();
  if (!luas)
    throw std::runtime_error("GetLua(\"" + key +
                             "\"): there is no script table (scripts are not loaded from bundles when "
                             "assetsFromResource is set)");
  // "ui.login.LoginView" and "ui/login/LoginView" both name the script "LoginView".
  const size_t cut = key.find_last_of("./");
  const std::string script = cut == std::string::npos ? key : key.substr(cut + 1);
  auto it = luas->find(script);
  if (it == luas->end()) return std::nullopt;
  return it->second;
}

// ---- the bundle table ----

bool Loader::HasAssetBundle(const std::string& bundle_name) {
  return engine::fs::IsFile(LocalAssetPath + "/" + NormalizeBundleName(bundle_name));
}

std::shared_ptr<ABInfo> Loader::LoadAssetBundle(const std::string& bundle_name) {
  const std::string name = NormalizeBundleName(bundle_name);
  engine::AssetBundleManifest* deps = manifest.get();
  if (deps == nullptr) {
    engine::Log::Error(kManifestMissing);
    return nullptr;
  }
  const std::string path = LocalAssetPath + "/" + name;
  if (!engine::fs::IsFile(path)) {
    engine::Log::Error(kBundleMissing);
    return nullptr;
  }

  // Every path to a dependency holds its own reference; UnLoadBundle walks the same paths.
  const std::vector<std::string> dependencies = deps->GetAllDependencies(name);
  {
    DependencyWalk walk(DependencyWalk::Loading(), name);
    if (walk.entered())
      for (const std::string& dependency : dependencies) LoadAssetBundle(dependency);
  }

  if (auto it = abs.find(name); it != abs.end()) {
    std::shared_ptr<ABInfo> info = it->second;
    // An entry whose bundle was unloaded behind the table's back (ClearAll, ABInfo.UnLoad) gets
    // its bundle again instead of handing out a dead one.
    if (!info->ab) info->ab = engine::Ref<engine::AssetBundle>(engine::AssetBundle::LoadFromFile(path));
    ++info->referenceCount;
    return info;
  }
  auto info = std::make_shared<ABInfo>(path);
  if (!info->ab) {
    // The engine logged why; give back what this load took so the counts stay balanced.
    engine::Log::Error("LoadAssetBundle: cannot load '" + path + "'");
    DependencyWalk walk(DependencyWalk::Unloading(), name);
    if (walk.entered())
      for (const std::string& dependency : dependencies) UnLoadBundle(dependency);
    return nullptr;
  }
  abs.insert(name, info);
  return info;
}

void Loader::UnLoadBundle(const std::string& bundle_name) {
  const std::string name = NormalizeBundleName(bundle_name);
  if (!abs.contains(name)) return;
  if (engine::AssetBundleManifest* deps = manifest.get()) {
    DependencyWalk walk(DependencyWalk::Unloading(), name);
    if (walk.entered())
      for (const std::string& dependency : deps->GetAllDependencies(name)) UnLoadBundle(dependency);
  }
  auto it = abs.find(name);
  if (it == abs.end()) return;
  std::shared_ptr<ABInfo> info = it->second;
  if (--info->referenceCount <= 0) {
    abs.erase(name);
    info->UnLoad(true);
  }
}

std::shared_ptr<ABInfo> Loader::GetAB(const std::string& abName) {
  auto it = abs.find(NormalizeBundleName(abName));
  return it == abs.end() ? nullptr : it->second;
}

void Loader::ClearAll() {
  engine::Resources::UnloadUnusedAssets();
  engine::AssetBundle::UnloadAllAssetBundles(true);
}

void Loader::ClearBut(const std::vector<std::string>& buts) {
  engine::OrderedMap<std::string, std::shared_ptr<ABInfo>> old = std::move(abs);
  abs = {};
  for (auto& [name, info] : old) {
    if (std::find(buts.begin(), buts.end(), name) != buts.end()) {
      abs.insert(name, std::move(info));
    } else {
      info->UnLoad(true);
    }
  }
  engine::Resources::UnloadUnusedAssets();
}

// ---- built-in resources ----

engine::GameObject* Loader::GetGO(const std::string& path) {
  const engine::Prefab* prefab = engine::Resources::Load<engine::Prefab>(path);
  return prefab != nullptr ? prefab->Instantiate() : nullptr;
}

engine::AudioClip* Loader::GetAudioClip(const std::string& path) {
  return engine::Resources::Load<engine::AudioClip>(path);
}

std::vector<engine::AudioClip*> Loader::GetAllAudioClips(const std::string& path) {
  return engine::Resources::LoadAll<engine::AudioClip>(path);
}

engine::SpriteAtlas* Loader::GetAtlas(const std::string& path) {
  return engine::Resources::Load<engine::SpriteAtlas>(path);
}

engine::Texture2D* Loader::GetTexture(const std::string& path) {
  return engine::Resources::Load<engine::Texture2D>(path);
}

std::optional<std::string> Loader::GetTxt(const std::string& path) {
  const engine::TextAsset* text = engine::Resources::Load<engine::TextAsset>(path);
  if (text == nullptr) return std::nullopt;
  return std::string(text->text());
}

engine::Material* Loader::GetMaterial(const std::string& path) {
  return engine::Resources::Load<engine::Material>(path);
}

// ---- scenes ----

void Loader::LoadSceneLocal(const std::string& sceneName, Callback evt, bool isSingle) {
  StartCoroutine(LoadSceneFromLocal(sceneName, std::move(evt), isSingle));
}

void Loader::LoadScene(const std::string& bundle_name, Callback evt, bool isSingle) {
  StartCoroutine(LoadSceneFromBundle(bundle_name, std::move(evt), isSingle));
}

engine::Task Loader::LoadSceneFromLocal(std::string sceneName, Callback evt, bool isSingle) {
  auto load = engine::SceneManager::LoadSceneAsync(sceneName, ModeFor(isSingle));
  co_await load;
  // A scene that cannot be loaded has been logged by the scene manager; evt still comes, so a
  // script waiting on it (to close its loading screen) goes on.
  engine::Resources::UnloadUnusedAssets();
  co_await engine::WaitForEndOfFrame{};
  if (evt) evt();
}

engine::Task Loader::LoadSceneFromBundle(std::string bundle_name, Callback evt, bool isSingle) {
  const std::string name = NormalizeBundleName(bundle_name);
  if (isSingle) {
    engine::SceneManager::LoadScene(kEmptyScene, engine::LoadSceneMode::Single);
    engine::Resources::UnloadUnusedAssets();
  }
  engine::AssetBundleManifest* deps = manifest.get();
  if (deps == nullptr) {
    engine::Log::Error(kManifestMissing);
    co_return;
  }
  // The dependencies stay loaded with the scene: this task takes references and keeps them.
  for (const std::string& dependency : deps->GetAllDependencies(name)) LoadAssetBundle(dependency);

  const std::string path = LocalAssetPath + "/" + name;
  auto request = engine::AssetBundle::LoadFromFileAsync(path);
  co_await request;
  engine::Ref<engine::AssetBundle> bundle(request->assetBundle());
  if (!bundle) {
    // The scene cannot load: logged, and evt comes after the wait as for any failed load.
    engine::Log::Error("LoadScene: cannot load the scene bundle '" + path + "'");
    co_await engine::WaitForEndOfFrame{};
    if (evt) evt();
    co_return;
  }
  const std::vector<std::string> scenes = bundle->GetAllScenePaths();
  if (scenes.size() != 1) {
    engine::Log::Error(kSceneBundleBroken);
    co_return;
  }

  auto load = engine::SceneManager::LoadSceneAsync(scenes.front(), ModeFor(isSingle));
  while (!load->isDone()) co_await engine::NextFrame{};
  if (engine::AssetBundle* loaded = bundle.get()) loaded->Unload(false);  // the scene keeps its objects
  co_await engine::WaitForEndOfFrame{};
  if (evt) evt();
}

void Loader::OnDestroy() {
  if (engine::AssetBundleManifest* held = manifest.get()) engine::Resources::Release(held);
}

}  // namespace vantaro
