// Scene files and SceneManager: building, references, single and additive loads, asynchronous loads,
// sources, errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "engine/loop/Time.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Puts scene files into the packaged folder or registers scene text, loads them through
// SceneManager and checks what came into being. The components append their callbacks to one
// shared journal, so an expected list shows which ran and in what order. Loading outside a frame
// takes effect before the call returns, while asynchronous loads and those asked for during a
// frame need a Step to apply them. The later tests turn to failures: a file that breaks the format
// is refused whole, while a bad component or field in a sound file is logged and the rest is
// built.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// A type of its own for the icon field, so that the resolver and the error message can be seen to
// receive the field's declared type.
struct LoadAsset : Object {};

// A configured behaviour: what its Awake sees shows that fields are read before it runs.
class LoadPanel : public MonoBehaviour {
 public:
  std::string title;
  int count = 1;
  Color tint = Color::white();
  Ref<GameObject> target;
  Ref<LoadPanel> peer;
  Ref<Transform> anchor;
  std::vector<Ref<GameObject>> items;
  Ref<LoadAsset> icon;

  static void DeclareFields(FieldList<LoadPanel>& f) {
    f("title", &LoadPanel::title)("count", &LoadPanel::count)("tint", &LoadPanel::tint);
    f("target", &LoadPanel::target)("peer", &LoadPanel::peer)("anchor", &LoadPanel::anchor)("items", &LoadPanel::items);
    f("icon", &LoadPanel::icon);
  }

  std::string seenAtAwake;
  void Awake() override {
    // A missing peer becomes a dash, which keeps it apart from a peer whose title is not set yet.
    seenAtAwake = title + "/" + std::to_string(count) + "/" + (peer ? peer->title : std::string("-"));
    Journal().push_back(title + ".Awake");
  }
  void OnEnable() override { Journal().push_back(title + ".OnEnable"); }
  void Start() override { Journal().push_back(title + ".Start"); }
  void OnDestroy() override { Journal().push_back(title + ".OnDestroy"); }
};

// Moves its object into the "DontDestroyOnLoad" scene on creation.
class LoadKeeper : public MonoBehaviour {
 public:
  // Runs while the scene is still being loaded, so the object has left the scene before the load
  // call returns.
  void Awake() override { Object::DontDestroyOnLoad(gameObject()); }
};

// Starts a scene load from a coroutine and notes what it sees.
class LoadDriver : public MonoBehaviour {
 public:
  std::shared_ptr<SceneOperation> op;
  int64_t resumedInFrame = -1;
  bool foundAfterAwait = false;
  // Takes the name by value: the coroutine outlives the call that started it, and a reference to a
  // temporary string would be gone after the await.
  Task LoadAndWait(std::string name) {
    op = SceneManager::LoadSceneAsync(name, LoadSceneMode::Additive);
    co_await op;
    resumedInFrame = Time::frameCount();
    foundAfterAwait = GameObject::Find("Async") != nullptr;
  }
};

ENGINE_COMPONENT(LoadPanel);
ENGINE_COMPONENT(LoadKeeper);
ENGINE_COMPONENT_NAMED(LoadDriver, "LoadDriver");

class SceneLoad : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The journal is static and outlives each test, so without this an exact comparison would also
  // see entries from earlier ones.
  SceneLoad() { Journal().clear(); }

  void WriteScene(const std::string& name, const std::string& text) {
    fs::CreateDirectories(packaged() + "/Scenes");
    fs::WriteText(packaged() + "/Scenes/" + name + ".scene.json", text);
  }

  // A scene with one root of that name carrying a LoadPanel titled `title`.
  static std::string OneObject(const std::string& root, const std::string& title, const std::string& extra = "") {
    // `extra` is pasted in behind the LoadPanel entry, inside the components array, so it has to
    // begin with a comma. `root` and `title` go in unescaped and must not contain quotes or
    // backslashes.
    return R"({"objects":[{"name":")" + root + R"(","components":[{"type":"LoadPanel","fields":{"title":")" + title +
           R"("}})" + extra + "]}]}";
  }
};

// Two children are both called Item: a plain path means the first and [1] the second. The panel on
// Canvas refers to objects written after it, so its references can only be resolved once those
// objects exist.
const char* kLogin = R"({
  "objects": [
    {"name": "Canvas", "layer": 5, "tag": "UI",
     "transform": {"position": {"x": 1, "y": 2, "z": 3}, "rotation": {"x": 0, "y": 90, "z": 0},
                   "scale": {"x": 2, "y": 2, "z": 2}},
     "components": [
       {"type": "LoadPanel", "fields": {
         "title": "main", "count": 3, "tint": {"r": 1, "g": 0.5, "b": 0, "a": 1},
         "target": "Canvas/Item[1]", "peer": "Canvas/Late#LoadPanel", "anchor": "Canvas/Item",
         "items": ["Canvas/Item", "Canvas/Item[1]", "Other"]}}
     ],
     "children": [
       {"name": "Item"},
       {"name": "Item", "active": false, "components": [{"type": "LoadPanel", "fields": {"title": "hidden"}}]},
       {"name": "Late", "components": [{"type": "LoadPanel", "enabled": false, "fields": {"title": "late"}}]}
     ]},
    {"name": "Other"}
  ]
})";

TEST_F(SceneLoad, BuildsTheTreeWithFieldsAndReferencesBeforeAwake) {
  WriteScene("login", kLogin);
  WriteScene("empty", R"({"objects": []})");

  Scene scene = SceneManager::LoadScene("login");
  ASSERT_TRUE(scene.isLoaded());
  EXPECT_EQ(SceneManager::GetActiveScene(), scene);
  EXPECT_EQ(scene.name(), "login");
  EXPECT_EQ(scene.path(), "Scenes/login.scene.json");
  EXPECT_EQ(scene.buildIndex(), 1);  // "empty" sorts first
  EXPECT_EQ(SceneManager::sceneCount(), 1);  // the "Untitled" start scene was replaced
  ASSERT_EQ(scene.rootCount(), 2);

  GameObject* canvas = scene.GetRootGameObjects()[0];
  EXPECT_EQ(canvas->name(), "Canvas");
  EXPECT_EQ(canvas->layer(), 5);
  EXPECT_EQ(canvas->tag(), "UI");
  EXPECT_EQ(canvas->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(canvas->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(canvas->transform()->localRotation() * Vector3::forward(), Vector3::right());

  auto* main = canvas->GetComponent<LoadPanel>();
  ASSERT_NE(main, nullptr);
  Transform* item0 = canvas->transform()->GetChild(0);
  Transform* item1 = canvas->transform()->GetChild(1);
  auto* late = canvas->transform()->GetChild(2)->gameObject()->GetComponent<LoadPanel>();
  EXPECT_EQ(main->count, 3);
  EXPECT_EQ(main->tint, Color(1, 0.5f, 0, 1));
  EXPECT_EQ(main->target.get(), item1->gameObject());
  EXPECT_EQ(main->peer.get(), late);                 // a forward reference to a component
  EXPECT_EQ(main->anchor.get(), item0);              // an object path for a component field
  ASSERT_EQ(main->items.size(), 3u);
  EXPECT_EQ(main->items[2].get(), scene.GetRootGameObjects()[1]);
  EXPECT_EQ(main->seenAtAwake, "main/3/late");       // fields and references were there at Awake

  EXPECT_FALSE(late->enabled());
  EXPECT_FALSE(item1->gameObject()->activeSelf());
  EXPECT_FALSE(item1->gameObject()->GetComponent<LoadPanel>()->awake());
  // Parents wake first, components in order; the disabled one wakes but is not enabled.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"main.Awake", "main.OnEnable", "late.Awake"}));

  // Start waits for the first frame after the load. Being last in the journal also shows that the
  // disabled `late` panel did not start after it.
  Step();
  EXPECT_EQ(Journal().back(), "main.Start");
}

TEST_F(SceneLoad, SingleReplacesTheScenesAndDontDestroyOnLoadObjectsSurvive) {
  // The second component moves A out of scene a as soon as it wakes, which is why the later
  // unloading of a must not touch it.
  WriteScene("a", OneObject("A", "a", R"(,{"type":"LoadKeeper"})"));
  WriteScene("b", OneObject("B", "b"));
  WriteScene("c", OneObject("C", "c"));

  std::vector<std::string> events;
  int loadedId = SceneManager::sceneLoaded().Add([&](Scene s, LoadSceneMode m) {
    events.push_back("loaded " + s.name() + (m == LoadSceneMode::Single ? " single" : " additive"));
  });
  // By the time this runs the scene handle is dead, so the name has to come from the SceneInfo
  // passed along.
  int unloadedId = SceneManager::sceneUnloaded().Add([&](Scene s, const SceneInfo& info) {
    EXPECT_FALSE(s.IsValid());
    events.push_back("unloaded " + info.name);
  });

  Scene a = SceneManager::LoadScene("a");
  GameObject* loose = GameObject::Create("loose");  // made at run time in the active scene
  EXPECT_EQ(loose->scene(), a);
  GameObject* kept = GameObject::Find("A");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->scene(), SceneRegistry::dontDestroyOnLoad());

  Scene b = SceneManager::LoadScene("b", LoadSceneMode::Additive);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene(), a);  // additive keeps the active scene
  EXPECT_EQ(SceneManager::GetSceneAt(1), b);

  // Taken before the load, since the raw pointer cannot be tested once the object is destroyed,
  // while a Ref turns false.
  Ref<GameObject> looseRef(loose);
  Scene c = SceneManager::LoadScene("c");
  EXPECT_FALSE(looseRef);                       // destroyed with its scene
  EXPECT_FALSE(a.IsValid());
  EXPECT_FALSE(b.IsValid());
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(SceneManager::GetActiveScene(), c);
  EXPECT_EQ(GameObject::Find("A"), kept);       // the DontDestroyOnLoad object survives
  EXPECT_EQ(GameObject::Find("B"), nullptr);
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "b.OnDestroy"), Journal().end());
  EXPECT_EQ(std::find(Journal().begin(), Journal().end(), "a.OnDestroy"), Journal().end());

  // A single load first unloads the old scenes in order and only then reports its own; an additive
  // one unloads nothing. The first entry is the start scene giving way to a.
  EXPECT_EQ(events, (std::vector<std::string>{"unloaded Untitled", "loaded a single", "loaded b additive",
                                              "unloaded a", "unloaded b", "loaded c single"}));
  // Both handlers write to a local vector, so they must be gone before it is.
  SceneManager::sceneLoaded().Remove(loadedId);
  SceneManager::sceneUnloaded().Remove(unloadedId);
}

TEST_F(SceneLoad, AsyncLoadIsAwaitedFromACoroutineAndAppliesInALaterFrame) {
  WriteScene("async", OneObject("Async", "async"));
  GameObject* host = GameObject::Create("host");
  auto* driver = host->AddComponent<LoadDriver>();
  Step();  // frame 1
  // The coroutine runs up to its co_await inside this call, which is why op is already set on the
  // next line. The scene is listed by then, but its objects cannot be found until the load is
  // applied.
  driver->StartCoroutine(driver->LoadAndWait("async"));
  ASSERT_TRUE(driver->op);
  EXPECT_FALSE(driver->op->isDone());
  EXPECT_FLOAT_EQ(driver->op->progress(), 0.9f);
  EXPECT_FALSE(driver->op->scene().isLoaded());
  EXPECT_EQ(SceneManager::GetSceneByName("async"), driver->op->scene());  // listed while loading
  EXPECT_EQ(GameObject::Find("Async"), nullptr);

  Step();  // frame 2: applied in its SceneLoads phase
  EXPECT_TRUE(driver->op->isDone());
  EXPECT_TRUE(driver->op->error().empty());
  EXPECT_TRUE(driver->op->scene().isLoaded());
  EXPECT_NE(GameObject::Find("Async"), nullptr);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"async.Awake", "async.OnEnable"}));
  // The frame that applied the load has not resumed the waiting coroutine; it gets its turn in the
  // next one.
  EXPECT_EQ(driver->resumedInFrame, -1);

  Step();  // frame 3: Start, and the waiting coroutine resumes
  EXPECT_EQ(Journal().back(), "async.Start");
  EXPECT_EQ(driver->resumedInFrame, 3);
  EXPECT_TRUE(driver->foundAfterAwait);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");  // additive
}

TEST_F(SceneLoad, AsyncActivationWaitsForPermissionAndLoadsApplyInOrder) {
  WriteScene("one", OneObject("One", "one"));
  WriteScene("two", OneObject("Two", "two"));
  auto first = SceneManager::LoadSceneAsync("one", LoadSceneMode::Additive);
  first->SetAllowSceneActivation(false);
  auto second = SceneManager::LoadSceneAsync("two", LoadSceneMode::Additive);
  RunFrames(3);
  EXPECT_FALSE(first->isDone());
  EXPECT_FALSE(second->isDone());  // queued behind the held one
  first->SetAllowSceneActivation(true);
  // One frame is enough for both: once the first is released, the one behind it is applied in the
  // same Step, still in the order of the requests.
  Step();
  EXPECT_TRUE(first->isDone());
  EXPECT_TRUE(second->isDone());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"one.Awake", "one.OnEnable", "two.Awake", "two.OnEnable"}));
}

TEST_F(SceneLoad, LoadSceneDuringAFrameAppliesAtTheEndOfThatFrame) {
  WriteScene("next", OneObject("Next", "next"));
  GameObject* host = GameObject::Create("host");
  auto* panel = host->AddComponent<LoadPanel>();
  panel->title = "host";
  Scene pending;
  // Starts as true so that the check fails if the hook never runs.
  bool foundDuringUpdate = true;
  engine().AddFrameHook(FramePhase::LateUpdate, [&] {
    // The hook stays installed for later frames, and a valid handle means the load was already
    // asked for; without this it would be requested again.
    if (pending.IsValid()) return;
    // During a frame the call returns a handle at once but leaves the current objects alone, so
    // the hook and the rest of the frame do not run on destroyed ones.
    pending = SceneManager::LoadScene("next");
    foundDuringUpdate = GameObject::Find("Next") != nullptr;
  });
  Ref<GameObject> hostRef(host);
  Step();
  EXPECT_FALSE(foundDuringUpdate);
  EXPECT_TRUE(pending.isLoaded());
  EXPECT_FALSE(hostRef);  // the single load replaced host's scene at the frame's end
  EXPECT_NE(GameObject::Find("Next"), nullptr);
}

TEST_F(SceneLoad, RegisteredSourcesLoadByNameOrPathAndWinOverBuiltIns) {
  WriteScene("shared", OneObject("BuiltIn", "builtin"));
  SceneManager::AddSceneSource("shared", "Assets/Bundle/shared.scene.json", OneObject("FromBundle", "bundle"));
  EXPECT_TRUE(SceneManager::CanLoad("Assets/Bundle/shared.scene.json"));

  // The path finds the source too, but the scene is named after the first argument of
  // AddSceneSource. Its build index is -1 because it comes from a registered source and not from
  // the built-in folder.
  Scene s = SceneManager::LoadScene("Assets/Bundle/shared.scene.json");
  EXPECT_EQ(s.name(), "shared");
  EXPECT_EQ(s.buildIndex(), -1);
  EXPECT_NE(GameObject::Find("FromBundle"), nullptr);
  // The same name exists in the folder as well; the registered source is asked first.
  SceneManager::LoadScene("shared");
  EXPECT_NE(GameObject::Find("FromBundle"), nullptr);

  EXPECT_TRUE(SceneManager::RemoveSceneSource("shared"));
  EXPECT_FALSE(SceneManager::RemoveSceneSource("shared"));
  SceneManager::LoadScene("shared");
  EXPECT_NE(GameObject::Find("BuiltIn"), nullptr);
  EXPECT_EQ(SceneManager::LoadScene(0).name(), "shared");
}

TEST_F(SceneLoad, AssetReferencesGoThroughTheSourcesResolver) {
  auto* asset = New<LoadAsset>();
  // The resolver below captures this list and the asset by reference, so the source is removed as
  // soon as the scene is loaded.
  std::vector<std::string> asked;
  SceneManager::AddSceneSource(
      "icons", "Assets/icons.scene.json",
      R"({"objects":[{"name":"A","components":[{"type":"LoadPanel","fields":{"icon":{"asset":"ui/icon"}}}]},)"
      R"({"name":"B","components":[{"type":"LoadPanel","fields":{"icon":{"asset":"ui/none"}}}]}]})",
      [&](std::string_view path, const RefType& type) -> Object* {
        // Called once for each asset reference here, with the path and the type the field was
        // declared with. Returning null is an answer: the field stays null, an error naming the
        // component and field is logged, and the load goes on.
        asked.push_back(std::string(path) + ":" + type.name());
        return path == "ui/icon" ? asset : nullptr;
      });
  SceneManager::LoadScene("icons");
  SceneManager::RemoveSceneSource("icons");
  EXPECT_EQ(GameObject::Find("A")->GetComponent<LoadPanel>()->icon.get(), asset);
  EXPECT_FALSE(GameObject::Find("B")->GetComponent<LoadPanel>()->icon);
  EXPECT_EQ(asked, (std::vector<std::string>{"ui/icon:LoadAsset", "ui/none:LoadAsset"}));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "B#LoadPanel.icon: no LoadAsset asset 'ui/none'"));
}

TEST_F(SceneLoad, UnloadSceneAsyncRemovesAnAdditiveSceneButNotTheLastOne) {
  WriteScene("base", OneObject("Base", "base"));
  WriteScene("extra", OneObject("Extra", "extra"));
  Scene base = SceneManager::LoadScene("base");
  Scene extra = SceneManager::LoadScene("extra", LoadSceneMode::Additive);
  auto op = SceneManager::UnloadSceneAsync(extra);
  EXPECT_FALSE(op->isDone());
  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(extra.IsValid());
  EXPECT_EQ(GameObject::Find("Extra"), nullptr);
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "extra.OnDestroy"), Journal().end());

  // base is now the only loaded scene and unloading it would leave none, so the request is turned
  // down at once: the operation comes back done, with an error.
  auto refused = SceneManager::UnloadSceneAsync(base);
  EXPECT_TRUE(refused->isDone());
  EXPECT_FALSE(refused->error().empty());
  EXPECT_TRUE(base.isLoaded());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "the last loaded scene cannot be unloaded"));
}

TEST_F(SceneLoad, MissingOrMalformedScenesChangeNothing) {
  WriteScene("ok", OneObject("Ok", "ok"));
  // A component without a type breaks the format, so the whole file is refused, unlike an unknown
  // type name, which only costs that one component.
  WriteScene("broken", R"({"objects": [{"name": "X", "components": [{"fields": {}}]}]})");
  WriteScene("notjson", "{objects");
  Scene ok = SceneManager::LoadScene("ok");

  EXPECT_FALSE(SceneManager::LoadScene("nowhere").IsValid());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Scene 'nowhere' couldn't be loaded: it is neither in the built-in"));
  EXPECT_FALSE(SceneManager::LoadScene("broken").IsValid());
  EXPECT_TRUE(log().Contains(LogLevel::Error,
                             "Scenes/broken.scene.json: objects[0] 'X'.components[0]: \"type\" (the component type "
                             "name) must be a string"));
  // The text is parsed when the load is asked for, so the operation is already finished, with its
  // error, before a frame runs.
  auto op = SceneManager::LoadSceneAsync("notjson");
  EXPECT_TRUE(op->isDone());
  EXPECT_NE(op->error().find("Scenes/notjson.scene.json: not valid JSON"), std::string::npos) << op->error();
  // A name is matched against the folder's entries, never used as a path.
  EXPECT_FALSE(SceneManager::LoadScene("../Scenes/ok").IsValid());

  EXPECT_TRUE(ok.isLoaded());
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_NE(GameObject::Find("Ok"), nullptr);
}

TEST_F(SceneLoad, ProblemsInsideAValidFileAreLoggedAndTheRestLoads) {
  // The JSON is sound but holds five mistakes: an unknown component type, a count that is text, a
  // peer that does not exist, a target that is a component, and a field nobody declared. Each has
  // its own message and none stops the others.
  WriteScene("rough", R"({"objects": [{"name": "Root", "components": [
      {"type": "NoSuchComponent", "fields": {"x": 1}},
      {"type": "LoadPanel", "fields": {"title": "rough", "count": "many", "peer": "Root/Missing#LoadPanel",
                                       "target": "Root#LoadPanel", "typo": 1}}]}]})");
  SceneManager::LoadScene("rough");
  GameObject* root = GameObject::Find("Root");
  ASSERT_NE(root, nullptr);
  auto* panel = root->GetComponent<LoadPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->title, "rough");
  EXPECT_EQ(panel->count, 1);
  EXPECT_FALSE(panel->peer);
  EXPECT_FALSE(panel->target);  // a component path does not fit an object field
  EXPECT_TRUE(log().Has(LogLevel::Error, "Scenes/rough.scene.json: Root: unknown component type 'NoSuchComponent'; "
                                         "the component is skipped."));
  EXPECT_TRUE(log().Has(LogLevel::Error, "Scenes/rough.scene.json: Root#LoadPanel.count: expected an integer, got "
                                         "string; the field keeps its default."));
  EXPECT_TRUE(log().Has(LogLevel::Error, "Scenes/rough.scene.json: Root#LoadPanel.peer: no object 'Root/Missing' in "
                                         "the file; the field keeps its default."));
  EXPECT_TRUE(log().Has(LogLevel::Error, "Scenes/rough.scene.json: Root#LoadPanel.target: 'Root#LoadPanel' is not a "
                                         "GameObject; the field keeps its default."));
  EXPECT_TRUE(log().Has(LogLevel::Warning, "Scenes/rough.scene.json: Root#LoadPanel: no configured field 'typo'; "
                                           "ignored."));
}

TEST_F(SceneLoad, AListReferenceThatNamesNothingLeavesThatElementNull) {
  // Valid paths stand at positions 0 and 3 among entries that give null. The list must keep all
  // six places so that the valid ones do not slide to other indexes.
  WriteScene("list", R"({"objects": [{"name": "Root", "children": [{"name": "A"}, {"name": "B"}], "components": [
      {"type": "LoadPanel", "fields": {"items": ["Root/A", "Root/Gone", 7, "Root/B", null, "Root#LoadPanel"]}}]}]})");
  SceneManager::LoadScene("list");
  GameObject* root = GameObject::Find("Root");
  ASSERT_NE(root, nullptr);
  auto* panel = root->GetComponent<LoadPanel>();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->items.size(), 6u);
  EXPECT_EQ(panel->items[0].get(), GameObject::Find("Root/A"));
  EXPECT_FALSE(panel->items[1]);
  EXPECT_FALSE(panel->items[2]);
  EXPECT_EQ(panel->items[3].get(), GameObject::Find("Root/B"));
  EXPECT_FALSE(panel->items[4]);
  EXPECT_FALSE(panel->items[5]);
  EXPECT_TRUE(log().Has(LogLevel::Error, "Scenes/list.scene.json: Root#LoadPanel.items[1]: no object 'Root/Gone' in "
                                         "the file; the element stays null."));
  EXPECT_TRUE(log().Has(LogLevel::Error, "Scenes/list.scene.json: Root#LoadPanel.items[2]: expected a path or "
                                         "{\"asset\": path}, got the number 7; the element stays null."));
  EXPECT_TRUE(log().Has(LogLevel::Error, "Scenes/list.scene.json: Root#LoadPanel.items[5]: 'Root#LoadPanel' is not a "
                                         "GameObject; the element stays null."));
  // A list that is not a list at all still keeps its default.
  WriteScene("notalist", R"({"objects": [{"name": "R2", "components": [
      {"type": "LoadPanel", "fields": {"items": "Root/A"}}]}]})");
  // With a string in place of the array there are no elements to keep places for, so the whole
  // list stays at its default, which is empty.
  SceneManager::LoadScene("notalist");
  ASSERT_NE(GameObject::Find("R2"), nullptr);
  EXPECT_TRUE(GameObject::Find("R2")->GetComponent<LoadPanel>()->items.empty());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "R2#LoadPanel.items: expected an array"));
}

TEST_F(SceneLoad, ComponentsAreAddedAndNamedThroughTheRegistry) {
  GameObject* go = GameObject::Create("go");
  Component* added = go->AddComponent("LoadPanel");
  ASSERT_NE(dynamic_cast<LoadPanel*>(added), nullptr);
  EXPECT_TRUE(static_cast<LoadPanel*>(added)->awake());  // AddComponent semantics: awake at once
  EXPECT_EQ(added->typeName(), "LoadPanel");
  EXPECT_EQ(go->GetComponent("LoadPanel"), added);
  EXPECT_EQ(go->transform()->typeName(), "Transform");
  EXPECT_EQ(go->AddComponent("Nope"), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Cannot add component 'Nope'"));

  // Asking by name and asking for the type of an instance must lead to the same entry, so the
  // pointers can be compared.
  const ComponentType* type = ComponentRegistry::Find("LoadPanel");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(ComponentRegistry::TypeOf(added), type);
  EXPECT_EQ(type->fields().size(), 8u);
  EXPECT_EQ(ComponentRegistry::Find<LoadDriver>()->name(), "LoadDriver");
  // A second registration under another name keeps the first.
  EXPECT_EQ(ComponentRegistry::Register<LoadPanel>("Other").name(), "LoadPanel");
  // The refused name must not become an alias either.
  EXPECT_EQ(ComponentRegistry::Find("Other"), nullptr);
}

}  // namespace
