/*
 * Turns a scene name, path or build index into a parsed scene file, then builds, replaces or
 * removes scenes at a moment when that is allowed. A load runs through Prepare, which finds and
 * checks the text before any scene changes, then CreatePending, which makes an unloaded record so
 * the caller has a handle. The resulting Pending either goes straight to ApplyNow or waits in a
 * queue that a frame hook drains through ProcessQueue; unloads take the same two routes. Both end
 * in Apply, which swaps scenes, activates objects and runs callbacks. Sources, waiting requests
 * and callbacks share one State that outlives any engine.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"

namespace engine {

namespace scene_detail {

// SceneOperation befriends this struct so that the file-local functions can fill its private scene
// and error.
struct OperationAccess {
  static std::shared_ptr<SceneOperation> Make(Scene scene) {
    auto op = std::make_shared<SceneOperation>();
    op->scene_ = scene;
    return op;
  }
  // Logs `error` and completes the operation with it.
  static void Fail(SceneOperation& op, std::string error) {
    // Set before Complete, so the reason is already readable when the operation counts as done.
    op.error_ = std::move(error);
    Log::Error(op.error_);
    op.Complete();
  }
};

}  // namespace scene_detail

namespace {

using scene_detail::OperationAccess;

// Relative to the packaged folder, and also the first part of every built-in scene's path.
constexpr std::string_view kSceneFolder = "Scenes";
constexpr std::string_view kSceneSuffix = ".scene.json";

// A registered scene. PrepareFrom uses the reader when there is one and the stored text otherwise.
struct Source {
  SceneInfo info;
  std::string text;
  std::function<std::string()> read;  // when set, gives the text at load time instead
  AssetResolver assets;
};

// One request, complete in itself: it owns the parsed file and the resolver, so removing the
// source afterwards does not disturb it.
struct Pending {
  enum class Kind { Load, Unload } kind = Kind::Load;
  std::shared_ptr<SceneOperation> op;  // null for LoadScene
  // Set for loads only.
  std::optional<SceneFile> file;
  AssetResolver assets;
  LoadSceneMode mode = LoadSceneMode::Single;
  // For a load, the record CreatePending made; for an unload, the scene to remove.
  Scene scene;
  // Consulted only for async requests, to hold them past the frame they were made in.
  int64_t frame = 0;  // Time::frameCount() when requested
  bool async = false;
};

struct State {
  std::vector<Source> sources;  // oldest first
  std::deque<Pending> queue;    // applied in the SceneLoads phase
  std::deque<Pending> backlog;  // LoadScene calls made while a load was being applied outside a frame
  // True while an engine holds the hook, so that EnsureHook adds it once.
  bool hookAlive = false;
  // True while Apply runs; ApplyNow then defers to the backlog instead of nesting.
  bool applying = false;
  SceneCallbacks<Scene, LoadSceneMode> loaded;
  SceneCallbacks<Scene, const SceneInfo&> unloaded;
};

State& state() {
  static State* s = new State();  // outlives every engine and static user
  return *s;
}

// Captured by the frame hook: when the engine drops its hooks (shutdown), the hook is gone and so
// are the loads it would have applied.
struct HookToken {
  ~HookToken() {
    State& s = state();
    // Lets EnsureHook register again with the next engine.
    s.hookAlive = false;
    s.queue.clear();
  }
};

void ProcessQueue();

// Does nothing without an engine or when the hook is already there, so it can follow each push to
// the queue.
void EnsureHook() {
  State& s = state();
  Engine* engine = Engine::Current();
  if (s.hookAlive || engine == nullptr) return;
  // Shared because the hook's callable may be copied: the token's destructor must run once, when
  // the last copy goes, and not for each copy.
  auto token = std::make_shared<HookToken>();
  s.hookAlive = true;
  engine->AddFrameHook(FramePhase::SceneLoads, [token] { ProcessQueue(); });
}

bool InFrame() {
  Engine* engine = Engine::Current();
  return engine && engine->inFrame();
}

// Reads the folder on each call, so build indexes follow its present contents and can shift when
// files are added.
std::vector<SceneInfo> ListBuiltIns() {
  std::vector<SceneInfo> out;
  if (Paths::packaged().empty()) return out;
  for (const std::string& entry : fs::List(fs::Join(Paths::packaged(), kSceneFolder))) {
    // The suffix has 11 characters: "Menu.scene.json" has 15 and gives the name "Menu", while a
    // bare ".scene.json" is skipped because its name would be empty.
    if (entry.size() <= kSceneSuffix.size() || !entry.ends_with(kSceneSuffix)) continue;
    SceneInfo info;
    info.name = entry.substr(0, entry.size() - kSceneSuffix.size());
    info.path = std::string(kSceneFolder) + "/" + entry;
    out.push_back(std::move(info));
  }
  // fs::List sorts; the build index is the place in that order.
  for (size_t i = 0; i < out.size(); ++i) out[i].buildIndex = static_cast<int>(i);
  return out;
}

// A scene read and checked, ready to be built.
struct Prepared {
  SceneInfo info;
  // Holds a value only after a successful parse; callers test this, not the error text.
  std::optional<SceneFile> file;
  AssetResolver assets;
  std::string error;
};

// Takes the text from the reader if it is set, else from the given text, else from the packaged
// file. Failures come back in the error field and no scene is touched.
Prepared PrepareFrom(const SceneInfo& info, const std::string* text, AssetResolver assets,
                     const std::function<std::string()>* readSource = nullptr) {
  Prepared p;
  p.info = info;
  p.assets = std::move(assets);
  // Owns text obtained here. It is declared outside the branches because the text pointer refers
  // to it until Parse has finished.
  std::optional<std::string> read;
  if (readSource != nullptr && *readSource) {
    try {
      read = (*readSource)();
    } catch (const std::exception& e) {
      p.error = e.what();
      return p;
    }
    text = &*read;
  } else if (text == nullptr) {
    read = fs::ReadText(fs::Join(Paths::packaged(), info.path));
    if (!read) {
      p.error = "the file " + info.path + " cannot be read";
      return p;
    }
    text = &*read;
  }
  try {
    p.file = SceneFile::Parse(*text, info.path);
  } catch (const SceneError& e) {
    p.error = e.what();
  }
  return p;
}

// Matches sources by path, then by name, newest registration first, then the built-in list. The
// built-in list is matched against the folder's entries, so a name never composes a file path.
Prepared Prepare(std::string_view nameOrPath) {
  State& s = state();
  // Paths get a full pass before names, so an older source whose path matches wins over a newer
  // one that matches only by name.
  for (auto it = s.sources.rbegin(); it != s.sources.rend(); ++it)
    if (it->info.path == nameOrPath) return PrepareFrom(it->info, &it->text, it->assets, &it->read);
  for (auto it = s.sources.rbegin(); it != s.sources.rend(); ++it)
    if (it->info.name == nameOrPath) return PrepareFrom(it->info, &it->text, it->assets, &it->read);
  // Reached only when no source matched, so a registered source hides a built-in scene of the same
  // path or name.
  std::vector<SceneInfo> builtIns = ListBuiltIns();
  for (const SceneInfo& info : builtIns)
    if (info.path == nameOrPath) return PrepareFrom(info, nullptr, {});
  for (const SceneInfo& info : builtIns)
    if (info.name == nameOrPath) return PrepareFrom(info, nullptr, {});
  Prepared p;
  p.error = "it is neither in the built-in scene list (" + std::string(kSceneFolder) +
            "/) nor registered by a loaded bundle";
  return p;
}

std::string CannotLoad(std::string_view what, const std::string& why) {
  return "Scene '" + std::string(what) + "' couldn't be loaded: " + why + ".";
}

void UnloadNow(Scene scene) {
  // Copied before the unload, because the handle is no longer valid afterwards and the callbacks
  // still need to know what it was.
  SceneInfo info{scene.name(), scene.path(), scene.buildIndex()};
  SceneRegistry::Unload(scene);
  state().unloaded.Invoke(scene, info);
}

void Apply(Pending& p) {
  State& s = state();
  // Restores the earlier value, also when an exception leaves Apply, so an inner run does not
  // clear the flag of an outer one.
  struct Applying {
    State& s;
    bool was;
    ~Applying() { s.applying = was; }
  } applying{s, s.applying};
  s.applying = true;

  if (p.kind == Pending::Kind::Unload) {
    Scene scene = p.scene;
    const auto loaded = SceneRegistry::loaded();
    // Counted again here because earlier requests may have changed the set. With Menu and Hud
    // loaded and both asked to unload in one frame, both pass the first check; Menu goes, then Hud
    // finds no other loaded scene and fails. Records still waiting to be built do not count.
    const auto others = std::count_if(loaded.begin(), loaded.end(),
                                      [&](Scene o) { return o != scene && o.isLoaded(); });
    if (!scene.IsValid() || others == 0) {
      // The operation needs no null check: unload requests come from UnloadSceneAsync, which sets
      // it.
      OperationAccess::Fail(*p.op, std::string("Unloading a scene failed: ") +
                                       (!scene.IsValid() ? "it is no longer loaded." : "it is the last loaded scene."));
      return;
    }
    UnloadNow(scene);
    p.op->Complete();
    return;
  }

  Scene scene = p.scene;
  if (!scene.IsValid()) {  // dropped meanwhile (an engine shutdown)
    if (p.op) OperationAccess::Fail(*p.op, "A scene load was dropped: its scene no longer exists.");
    return;
  }
  if (p.mode == LoadSceneMode::Single) {
    for (Scene old : SceneRegistry::loaded()) {
      // The list also holds records of loads still in the queue. Unloading those would make their
      // own requests fail later, so only scenes that finished loading are replaced.
      if (old == scene || !old.isLoaded()) continue;
      UnloadNow(old);
    }
  }
  SceneFile::BuildOptions options;
  options.scene = scene;
  options.assets = p.assets;
  SceneFile::Built built = p.file->Build(options);
  // Marked as loaded before activation, so Awake and OnEnable find their scene loaded and, for
  // Single, active.
  SceneRegistry::SetLoaded(scene, true);
  const Scene active = SceneRegistry::active();
  // An additive load becomes active only when no loaded scene holds that place.
  if (p.mode == LoadSceneMode::Single || !active.IsValid() || !active.isLoaded()) SceneRegistry::SetActive(scene);
  built.Activate();
  // Callbacks run after activation and the operation completes last, so whoever waits on it finds
  // both done.
  s.loaded.Invoke(scene, p.mode);
  if (p.op) p.op->Complete();
}

// Keeps an exception in one request from stopping those behind it.
void ApplyGuarded(Pending& p) {
  try {
    Apply(p);
  } catch (const std::exception& e) {
    const std::string error = std::string("Applying a scene load failed: ") + e.what();
    // An operation that is already done is not failed again; the error is then only logged.
    if (p.op && !p.op->isDone()) OperationAccess::Fail(*p.op, error);
    else Log::Error(error);
  }
}

// LoadScene outside a frame: at once, then whatever it asked for while being applied.
void ApplyNow(Pending p) {
  State& s = state();
  // Reached when Awake or a callback asks for a load during an apply. The outer ApplyNow picks it
  // up in its loop, so the current scene is finished first.
  if (s.applying) {
    s.backlog.push_back(std::move(p));
    return;
  }
  ApplyGuarded(p);
  while (!s.backlog.empty()) {
    // Taken out before it is applied, since applying may append to the backlog; the loop condition
    // sees such additions.
    Pending next = std::move(s.backlog.front());
    s.backlog.pop_front();
    ApplyGuarded(next);
  }
}

// Works strictly from the front: a request that must wait also holds back those behind it, which
// keeps request order.
void ProcessQueue() {
  State& s = state();
  const int64_t now = Time::frameCount();
  // The bound ends a chain in which each applied scene requests another; what is left stays queued
  // for the next run.
  for (int n = 0; n < 10000 && !s.queue.empty(); ++n) {
    Pending& front = s.queue.front();
    if (front.async) {
      // A request made in frame 12 stops here while the count is 12 and passes at 13.
      if (now <= front.frame) break;  // requested in this frame: the next one
      // Only loads can be held this way; unloads do not consult the flag.
      if (front.op && front.kind == Pending::Kind::Load && !front.op->allowSceneActivation()) break;
    }
    // Moved out and popped first, because applying can add to the queue and an engine shutdown
    // clears it. The reference to the front is dead after the pop.
    Pending p = std::move(front);
    s.queue.pop_front();
    ApplyGuarded(p);
  }
}

// A new scene record for a load, not yet loaded. With no scene at all, an empty "Untitled" one
// is made first (as there always is one), so new objects do not land in the half-made scene.
Scene CreatePending(const SceneInfo& info) {
  if (!SceneRegistry::active().IsValid()) SceneRegistry::Create("Untitled");
  // The record is listed from now on, before it has objects; Apply marks it loaded.
  return SceneRegistry::Create(info.name, info.path, info.buildIndex, false);
}

}  // namespace

namespace scene_detail {

// Call it only from inside a catch block: the bare throw rethrows the exception being handled, and
// with none in flight the program terminates.
void LogCallbackException(const char* which) {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in ") + which + ": " + e.what());
  } catch (...) {
    Log::Error(std::string("Exception in ") + which + ": unknown exception");
  }
}

}  // namespace scene_detail

// ---- loading ----

Scene SceneManager::LoadScene(std::string_view nameOrPath, LoadSceneMode mode) {
  // Comes before any record is made, so a failed lookup or parse leaves the scenes as they were.
  Prepared prepared = Prepare(nameOrPath);
  if (!prepared.file) {
    Log::Error(CannotLoad(nameOrPath, prepared.error));
    return Scene();
  }
  Pending p;
  p.file = std::move(prepared.file);
  p.assets = std::move(prepared.assets);
  p.mode = mode;
  p.scene = CreatePending(prepared.info);
  p.frame = Time::frameCount();
  // Copied because the request is moved away below. During a frame the returned handle is valid
  // but not loaded yet.
  const Scene scene = p.scene;
  if (InFrame()) {
    state().queue.push_back(std::move(p));
    EnsureHook();
  } else {
    ApplyNow(std::move(p));
  }
  return scene;
}

Scene SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  std::vector<SceneInfo> builtIns = ListBuiltIns();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(builtIns.size())) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: the built-in list has " +
               std::to_string(builtIns.size()) + " scenes.");
    return Scene();
  }
  // Goes on by path, so a source registered under that path is used in place of the packaged file.
  return LoadScene(builtIns[static_cast<size_t>(buildIndex)].path, mode);
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(std::string_view nameOrPath, LoadSceneMode mode) {
  Prepared prepared = Prepare(nameOrPath);
  if (!prepared.file) {
    // Failure still gives an operation, already done, so callers need no null check.
    auto op = OperationAccess::Make(Scene());
    OperationAccess::Fail(*op, CannotLoad(nameOrPath, prepared.error));
    return op;
  }
  Pending p;
  p.kind = Pending::Kind::Load;
  p.file = std::move(prepared.file);
  p.assets = std::move(prepared.assets);
  p.mode = mode;
  p.scene = CreatePending(prepared.info);
  p.frame = Time::frameCount();
  p.async = true;
  auto op = OperationAccess::Make(p.scene);
  p.op = op;
  op->SetProgress(0.9f);  // read and checked; what remains is applying it
  // The operation is then usually done on return; when called while another load is being applied,
  // it waits in the backlog.
  if (Engine::Current() == nullptr) {
    ApplyNow(std::move(p));  // no frames will come: apply at once
  } else {
    state().queue.push_back(std::move(p));
    EnsureHook();
  }
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  std::vector<SceneInfo> builtIns = ListBuiltIns();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(builtIns.size())) {
    auto op = OperationAccess::Make(Scene());
    OperationAccess::Fail(*op, "Scene with build index " + std::to_string(buildIndex) +
                                   " couldn't be loaded: the built-in list has " + std::to_string(builtIns.size()) +
                                   " scenes.");
    return op;
  }
  return LoadSceneAsync(builtIns[static_cast<size_t>(buildIndex)].path, mode);
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(Scene scene) {
  auto op = OperationAccess::Make(scene);
  std::string error;
  // Checked now so that a hopeless request fails at once; Apply repeats the count when the turn
  // comes.
  const auto loaded = SceneRegistry::loaded();
  const bool listed = std::find(loaded.begin(), loaded.end(), scene) != loaded.end();
  if (!scene.IsValid() || !listed) {
    // Valid but not in the loaded list: the DontDestroyOnLoad scene.
    error = scene.IsValid() ? "the DontDestroyOnLoad scene cannot be unloaded" : "the scene is not loaded";
  } else if (std::count_if(loaded.begin(), loaded.end(), [&](Scene o) { return o != scene && o.isLoaded(); }) == 0) {
    error = "the last loaded scene cannot be unloaded";
  }
  if (!error.empty()) {
    OperationAccess::Fail(*op, "Unloading scene '" + scene.name() + "' failed: " + error + ".");
    return op;
  }
  Pending p;
  p.kind = Pending::Kind::Unload;
  p.op = op;
  p.scene = scene;
  p.frame = Time::frameCount();
  p.async = true;
  if (Engine::Current() == nullptr) {
    ApplyNow(std::move(p));
  } else {
    state().queue.push_back(std::move(p));
    EnsureHook();
  }
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(std::string_view nameOrPath) {
  Scene scene = GetSceneByPath(nameOrPath);
  // With no match by name either, the invalid handle goes on and yields a failed operation.
  if (!scene.IsValid()) scene = GetSceneByName(nameOrPath);
  return UnloadSceneAsync(scene);
}

// ---- the loaded scenes ----

Scene SceneManager::GetActiveScene() {
  Scene active = SceneRegistry::active();
  // Makes a scene only when none is listed, so a load in progress does not gain an extra one.
  if (!active.IsValid() && SceneRegistry::loaded().empty()) SceneRegistry::Create("Untitled");
  return SceneRegistry::active();
}

int SceneManager::sceneCount() { return static_cast<int>(SceneRegistry::loaded().size()); }

Scene SceneManager::GetSceneAt(int index) {
  const auto loaded = SceneRegistry::loaded();
  // Negative or too large indexes give the invalid scene.
  return index >= 0 && index < static_cast<int>(loaded.size()) ? loaded[static_cast<size_t>(index)] : Scene();
}

Scene SceneManager::GetSceneByName(std::string_view name) {
  for (Scene s : SceneRegistry::loaded())
    if (s.name() == name) return s;
  return Scene();
}

Scene SceneManager::GetSceneByPath(std::string_view path) {
  // An empty argument would otherwise match the first scene that has no path.
  if (path.empty()) return Scene();
  for (Scene s : SceneRegistry::loaded())
    if (s.path() == path) return s;
  return Scene();
}

bool SceneManager::MoveGameObjectToScene(GameObject* gameObject, Scene scene) {
  const auto loaded = SceneRegistry::loaded();  // without "DontDestroyOnLoad"
  // Refuses scenes still waiting to be built as well as unlisted ones.
  if (!scene.isLoaded() || std::find(loaded.begin(), loaded.end(), scene) == loaded.end()) return false;
  return SceneRegistry::MoveGameObjectToScene(gameObject, scene);
}

// ---- sources ----

namespace {

void AddSource(Source source) {
  State& s = state();
  // Filled in before the comparison below, since the path is the key by which sources replace each
  // other.
  if (source.info.path.empty()) source.info.path = source.info.name;
  std::erase_if(s.sources, [&](const Source& src) { return src.info.path == source.info.path; });
  // Appended even when it replaces one, so it counts as the newest in name lookups.
  s.sources.push_back(std::move(source));
}

}  // namespace

// The text is not parsed here; a malformed one shows up when the scene is loaded.
void SceneManager::AddSceneSource(std::string name, std::string path, std::string jsonText, AssetResolver assets) {
  Source source;
  source.info.name = std::move(name);
  source.info.path = std::move(path);
  source.text = std::move(jsonText);
  source.assets = std::move(assets);
  AddSource(std::move(source));
}

void SceneManager::AddLazySceneSource(std::string name, std::string path, std::function<std::string()> read,
                                      AssetResolver assets) {
  Source source;
  source.info.name = std::move(name);
  source.info.path = std::move(path);
  source.read = std::move(read);
  source.assets = std::move(assets);
  AddSource(std::move(source));
}

bool SceneManager::RemoveSceneSource(std::string_view nameOrPath) {
  State& s = state();
  for (auto it = s.sources.rbegin(); it != s.sources.rend(); ++it) {
    if (it->info.path == nameOrPath || it->info.name == nameOrPath) {
      // A reverse iterator's base lies one past its element. With three sources, the first step
      // has base 3, and the next one's base is 2, the index of the last source. The loop must end
      // here, as erasing invalidates the iterator.
      s.sources.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

// Looks up only, without reading or parsing, so a load can still fail on the contents.
bool SceneManager::CanLoad(std::string_view nameOrPath) {
  const State& s = state();
  for (const Source& src : s.sources)
    if (src.info.path == nameOrPath || src.info.name == nameOrPath) return true;
  for (const SceneInfo& info : ListBuiltIns())
    if (info.path == nameOrPath || info.name == nameOrPath) return true;
  return false;
}

// ---- callbacks ----

SceneCallbacks<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return state().loaded; }
// Refers into the state that is never freed, so the reference can be kept.
SceneCallbacks<Scene, const SceneInfo&>& SceneManager::sceneUnloaded() { return state().unloaded; }

}  // namespace engine
