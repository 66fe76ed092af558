#pragma once
// Scene: a handle to one loaded scene (its name, file path, build index and root objects), and
// SceneRegistry, the object side of scene membership.
//
// Every GameObject belongs to exactly one scene: a root object is listed by its scene in order
// (that order is the roots' sibling order), a child belongs to its root's scene. SceneManager
// (scene/) builds on the registry: to load a scene it calls SceneRegistry::Create, creates the
// file's objects and moves the roots into the new scene (MoveGameObjectToScene), and to unload it
// calls SceneRegistry::Unload. GameObject::Create puts new roots into the active scene; when no
// scene exists yet an empty one named "Untitled" is made on first use.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Scene {
 public:
  Scene() = default;  // the invalid scene

  // Whether the handle names a scene the registry still holds (unloaded scenes are invalid).
  bool IsValid() const;
  // Empty texts and -1 for an invalid scene.
  const std::string& name() const;
  const std::string& path() const;
  int buildIndex() const;
  bool isLoaded() const;
  int rootCount() const;
  std::vector<GameObject*> GetRootGameObjects() const;

  // Never reused within a run: a handle of an unloaded scene does not match a later one.
  int handle() const { return handle_; }
  bool operator==(const Scene&) const = default;

 private:
  friend class SceneRegistry;
  friend class GameObject;
  explicit Scene(int handle) : handle_(handle) {}
  int handle_ = 0;
};

class SceneRegistry {
 public:
  static constexpr const char* kDontDestroyOnLoadName = "DontDestroyOnLoad";

  // A new empty scene, appended to the loaded list (loaded = false while an asynchronous load is
  // still filling it). Does not change the active scene, except that the first scene becomes it.
  static Scene Create(std::string name, std::string path = "", int buildIndex = -1, bool loaded = true);
  static void SetLoaded(Scene scene, bool loaded);
  // Destroys the scene's root objects at once (OnDisable, OnDestroy run) and drops the scene. When
  // it was the active scene the first remaining loaded scene becomes active. The
  // "DontDestroyOnLoad" scene cannot be unloaded this way (it is dropped by Engine::Shutdown).
  static void Unload(Scene scene);

  // The scene new root objects go to; invalid when no scene is loaded.
  static Scene active();
  // Only a valid, loaded scene other than "DontDestroyOnLoad" can become active.
  static bool SetActive(Scene scene);
  // Loaded scenes in load order, without "DontDestroyOnLoad".
  static std::vector<Scene> loaded();
  // Every scene, "DontDestroyOnLoad" last if it exists: the order Find and FindObjectsOfType walk.
  static std::vector<Scene> all();
  // The "DontDestroyOnLoad" scene, created on first use.
  static Scene dontDestroyOnLoad();
  // Moves a root object (with its children) to the end of another scene's roots. False (and
  // nothing happens) for a child object or an invalid scene.
  static bool MoveGameObjectToScene(GameObject* gameObject, Scene scene);
};

}  // namespace engine
