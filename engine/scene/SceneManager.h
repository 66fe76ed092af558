#pragma once
// SceneManager: loading and unloading scenes, the active scene, the built-in scene list and the
// scenes other sources (asset bundles) make available.
//
// Scene sources, looked up by name or path, newest registration first:
//   - registered sources (AddSceneSource: a name, a path and the JSON text; bundles register theirs);
//   - the built-in list: every "<packaged>/Scenes/<name>.scene.json", sorted by file name (the
//     build index is the place in that order, the path "Scenes/<name>.scene.json").
//
// Loading (file format: SceneFile.h):
//   - Single replaces every loaded scene (their objects are destroyed, OnDisable/OnDestroy run);
//     objects in the "DontDestroyOnLoad" scene survive. The new scene becomes the active one.
//   - Additive adds the scene; the active scene stays.
//   Applying a load: the old scenes are unloaded (Single), the objects are built, the scene counts
//   as loaded, the roots are activated (Awake, OnEnable), then the sceneLoaded callbacks run. Start
//   comes before the objects' first Update, in the next frame.
//   LoadScene applies at once when called outside a frame, and in the SceneLoads phase of the
//   current frame when called during one (so nothing is destroyed under a running Update).
//   LoadSceneAsync reads and checks the file at once and applies in the SceneLoads phase of a later
//   frame (holding while allowSceneActivation is false, at progress 0.9). Loads apply in request
//   order. A scene that cannot be found or read logs an error and changes nothing: LoadScene returns
//   the invalid scene, LoadSceneAsync an operation that is already done with error() set.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/task/AsyncOperation.h"

namespace engine {

class GameObject;

namespace scene_detail {
struct OperationAccess;
}

enum class LoadSceneMode { Single, Additive };

// A scene load or unload in progress.
class SceneOperation : public AsyncOperation {
 public:
  // The scene being loaded (not yet loaded until the operation is done), or the one unloaded.
  Scene scene() const { return scene_; }
  // Why the operation failed; empty when it did not.
  const std::string& error() const { return error_; }

 private:
  friend struct scene_detail::OperationAccess;
  Scene scene_;
  std::string error_;
};

// An ordered list of callbacks with ids for removal (a callback may remove itself while running).
template <class... Args>
class SceneCallbacks {
 public:
  int Add(std::function<void(Args...)> callback) {
    entries_.push_back({++lastId_, std::move(callback)});
    return lastId_;
  }
  void Remove(int id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->id == id) {
        entries_.erase(it);
        return;
      }
  }
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }
  // Calls each callback present when the call began; an exception is logged, the others still run.
  void Invoke(Args... args) const;

 private:
  struct Entry {
    int id;
    std::function<void(Args...)> callback;
  };
  std::vector<Entry> entries_;
  int lastId_ = 0;
};

// One scene that can be loaded by name or path.
struct SceneInfo {
  std::string name;
  std::string path;
  int buildIndex = -1;  // -1 for registered sources
};

class SceneManager {
 public:
  static Scene LoadScene(std::string_view nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
  static Scene LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<SceneOperation> LoadSceneAsync(std::string_view nameOrPath,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<SceneOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Unloads in the SceneLoads phase of a later frame. The last loaded scene cannot be unloaded,
  // nor "DontDestroyOnLoad" (an error, and an operation already done with error() set).
  static std::shared_ptr<SceneOperation> UnloadSceneAsync(Scene scene);
  static std::shared_ptr<SceneOperation> UnloadSceneAsync(std::string_view nameOrPath);

  static Scene GetActiveScene();
  // Loaded scenes (also those being loaded), without "DontDestroyOnLoad".
  static int sceneCount();
  static Scene GetSceneAt(int index);
  static Scene GetSceneByName(std::string_view name);
  static Scene GetSceneByPath(std::string_view path);
  // Moves a root object (with its children) into another loaded scene.
  static bool MoveGameObjectToScene(GameObject* gameObject, Scene scene);

  // ---- where scenes come from ----
  // Makes a scene loadable by `name` or `path` (replacing an earlier source of the same path).
  // `assets` resolves the file's {"asset": ...} references (the default resolver when empty).
  static void AddSceneSource(std::string name, std::string path, std::string jsonText, AssetResolver assets = {});
  // The same, with the text read by `read` each time the scene is loaded (a bundle's entries are
  // inflated only when used); `read` throws with the reason when it cannot give it.
  static void AddLazySceneSource(std::string name, std::string path, std::function<std::string()> read,
                                 AssetResolver assets = {});
  // Forgets a registered source by name or path; loads already requested are not affected.
  static bool RemoveSceneSource(std::string_view nameOrPath);
  // Whether a scene of that name or path can be loaded now.
  static bool CanLoad(std::string_view nameOrPath);

  // ---- callbacks (kept until removed; not tied to an Engine) ----
  static SceneCallbacks<Scene, LoadSceneMode>& sceneLoaded();
  // After a scene was unloaded: its handle (no longer valid, for comparing with kept handles) and
  // what it was.
  static SceneCallbacks<Scene, const SceneInfo&>& sceneUnloaded();
};

// ---- template definitions ----

namespace scene_detail {
void LogCallbackException(const char* which);
}

template <class... Args>
void SceneCallbacks<Args...>::Invoke(Args... args) const {
  std::vector<Entry> entries = entries_;
  for (const Entry& e : entries) {
    try {
      if (e.callback) e.callback(args...);
    } catch (...) {
      scene_detail::LogCallbackException("scene callback");
    }
  }
}

}  // namespace engine
