// Scene membership of objects: roots per scene, DontDestroyOnLoad, unloading, finding objects.
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Registry.h"
#include "engine/object/Transform.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Checks which scene an object belongs to and what follows from that: the order of the roots, what
// survives an unload, and what the Find functions return. New roots join the active scene, so
// tests switch it with SetActive before creating objects. Reparenting and DontDestroyOnLoad then
// move objects between scenes. The last tests stress the root list itself, by counting its work
// and by changing it while it is walked.
class SceneMembership : public ::testing::Test, protected testsupport::Harness {};

struct Tracker : MonoBehaviour {
  // Shared by the tests of this file and also raised when objects are destroyed at teardown, so a
  // test that reads it sets it to 0 first.
  static inline int destroyed = 0;
  void OnDestroy() override { ++destroyed; }
};

// Belongs to no scene, so searches must find it by other means than walking the roots.
struct Texture : Object {};

TEST_F(SceneMembership, NewRootsGoToTheActiveSceneInOrder) {
  GameObject* a = GameObject::Create("a");
  EXPECT_EQ(a->scene(), SceneRegistry::active());
  EXPECT_EQ(a->scene().name(), "Untitled");

  Scene second = SceneRegistry::Create("second", "Scenes/second.scene.json", 3);
  EXPECT_EQ(SceneRegistry::active().name(), "Untitled");  // creating does not activate
  ASSERT_TRUE(SceneRegistry::SetActive(second));
  GameObject* b = GameObject::Create("b");
  GameObject* c = GameObject::Create("c");
  EXPECT_EQ(b->scene(), second);
  EXPECT_EQ(second.GetRootGameObjects(), (std::vector<GameObject*>{b, c}));
  EXPECT_EQ(second.buildIndex(), 3);
  EXPECT_EQ(second.path(), "Scenes/second.scene.json");

  // A child follows its parent's scene and leaves the roots.
  a->transform()->SetParent(b->transform());
  EXPECT_EQ(a->scene(), second);
  EXPECT_EQ(second.GetRootGameObjects(), (std::vector<GameObject*>{b, c}));
  // Unparented, it stays in its parent's scene and joins the end of the roots; it doesn't return
  // to "Untitled", where it was created.
  a->transform()->SetParent(nullptr);
  EXPECT_EQ(second.GetRootGameObjects(), (std::vector<GameObject*>{b, c, a}));
}

TEST_F(SceneMembership, DontDestroyOnLoadMovesRootsOnly) {
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(root->transform());
  Object::DontDestroyOnLoad(child);
  EXPECT_TRUE(log().Has(LogLevel::Warning,
                        "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects."));
  // The refused call leaves the child where it was.
  EXPECT_EQ(child->scene().name(), "Untitled");

  Object::DontDestroyOnLoad(root->transform());  // a component stands for its object
  EXPECT_EQ(root->scene().name(), "DontDestroyOnLoad");
  // The child moves along with its root.
  EXPECT_EQ(child->scene(), root->scene());
  EXPECT_EQ(SceneRegistry::active().name(), "Untitled");
  EXPECT_EQ(SceneRegistry::loaded().size(), 1u);  // the special scene is not in the loaded list
  EXPECT_EQ(GameObject::Find("root/child"), child);
}

TEST_F(SceneMembership, UnloadDestroysTheScenesObjectsOnly) {
  Tracker::destroyed = 0;
  Scene a = SceneRegistry::Create("a");
  Scene b = SceneRegistry::Create("b");
  SceneRegistry::SetActive(a);
  GameObject* inA = GameObject::Create("inA");
  inA->AddComponent<Tracker>();
  GameObject* kept = GameObject::Create("kept");
  kept->AddComponent<Tracker>();
  // Created in scene a but moved out of it, so unloading a must spare it.
  Object::DontDestroyOnLoad(kept);
  SceneRegistry::SetActive(b);
  GameObject* inB = GameObject::Create("inB");
  Ref<GameObject> ra(inA), rk(kept), rb(inB);

  // Made active again so that the unload also has to choose a new active scene.
  SceneRegistry::SetActive(a);
  SceneRegistry::Unload(a);
  EXPECT_FALSE(ra);
  EXPECT_TRUE(rk);
  EXPECT_TRUE(rb);
  // Only inA's Tracker is destroyed, and without a frame having run: Unload acts at once.
  EXPECT_EQ(Tracker::destroyed, 1);
  EXPECT_FALSE(a.IsValid());
  EXPECT_FALSE(a.isLoaded());
  EXPECT_EQ(SceneRegistry::active(), b);  // the next loaded scene takes over
  // The special scene can hold objects but can't become the active one.
  EXPECT_FALSE(SceneRegistry::SetActive(SceneRegistry::dontDestroyOnLoad()));
}

TEST_F(SceneMembership, FindObjectsOfTypeWalksScenesInOrder) {
  GameObject* first = GameObject::Create("first");
  Tracker* t1 = first->AddComponent<Tracker>();
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(first->transform());
  Tracker* t2 = child->AddComponent<Tracker>();
  GameObject* kept = GameObject::Create("kept");
  Tracker* t3 = kept->AddComponent<Tracker>();
  Object::DontDestroyOnLoad(kept);
  GameObject* second = GameObject::Create("second");
  Tracker* t4 = second->AddComponent<Tracker>();

  // Within a scene parents come before their children. The special scene comes last, which puts t3
  // after t4 although it was created earlier.
  EXPECT_EQ(Object::FindObjectsOfType<Tracker>(), (std::vector<Tracker*>{t1, t2, t4, t3}));
  EXPECT_EQ(Object::FindObjectOfType<Tracker>(), t1);
  first->SetActive(false);
  // Switching first off hides t1 and also t2 on its child; passing true below brings both back.
  EXPECT_EQ(Object::FindObjectsOfType<Tracker>(), (std::vector<Tracker*>{t4, t3}));
  EXPECT_EQ(Object::FindObjectsOfType<Tracker>(true).size(), 4u);
  // The two active ones are kept and second.
  EXPECT_EQ(Object::FindObjectsOfType<GameObject>().size(), 2u);

  Texture* tex1 = New<Texture>();
  Texture* tex2 = New<Texture>();
  // Objects outside scenes come in order of creation.
  EXPECT_EQ(Object::FindObjectsOfType<Texture>(), (std::vector<Texture*>{tex1, tex2}));
  EXPECT_EQ(Object::FindObjectOfType<Texture>(), tex1);
}

TEST_F(SceneMembership, TagsFindActiveObjects) {
  GameObject* a = GameObject::Create("a");
  a->SetTag("Player");
  GameObject* b = GameObject::Create("b");
  b->SetTag("Player");
  EXPECT_EQ(GameObject::FindWithTag("Player"), a);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 2u);
  a->SetActive(false);
  // Inactive objects are passed over, so the search moves on to b.
  EXPECT_EQ(GameObject::FindWithTag("Player"), b);
  EXPECT_TRUE(b->transform()->CompareTag("Player"));
  EXPECT_EQ(GameObject::Create("c")->tag(), "Untagged");
}

}  // namespace

namespace {

// Work the active scene's root list did while `n` roots were made and destroyed one by one, from
// the front (the order that made removal quadratic) and from the middle out.
uint64_t WorkToDestroyRoots(int n) {
  std::vector<GameObject*> roots;
  for (int i = 0; i < n; ++i) roots.push_back(GameObject::Create("r"));
  SceneRecord* record = Registry::FindScene(SceneRegistry::active().handle());
  // Read after the roots exist, so the returned difference covers the removals alone.
  const uint64_t before = record->roots.work();
  // Removes the even indices from the front, leaving holes between the remaining roots.
  for (int i = 0; i < n; i += 2) Object::DestroyImmediate(roots[size_t(i)]);
  // Removes the odd indices from the back. For n = 4 it starts at 3; for n = 5 it starts at 4 - 1
  // = 3, since index 4 is already gone. Both then end at 1.
  for (int i = n - 1 - (n % 2 == 0 ? 0 : 1); i > 0; i -= 2) Object::DestroyImmediate(roots[size_t(i)]);
  EXPECT_EQ(SceneRegistry::active().rootCount(), 0);
  return record->roots.work() - before;
}

TEST_F(SceneMembership, DestroyingManyRootsCostsLinearWork) {
  const uint64_t small = WorkToDestroyRoots(20000);
  const uint64_t large = WorkToDestroyRoots(40000);
  // Twice the roots, about twice the work (a scan per removal would make it four times).
  EXPECT_LT(double(large), 2.5 * double(small)) << small << " " << large;
  // The ratio alone would accept a list that is slow at both sizes, so this also limits the cost
  // to less than eight steps per root.
  EXPECT_LT(large, uint64_t(40000) * 8);
}

TEST_F(SceneMembership, RootOrderSurvivesHolesMovesAndWalks) {
  std::vector<GameObject*> roots;
  for (int i = 0; i < 40; ++i) roots.push_back(GameObject::Create("r" + std::to_string(i)));
  // Removes r0, r3 and so on up to r39: 14 of the 40, leaving 26.
  for (int i = 0; i < 40; i += 3) Object::DestroyImmediate(roots[size_t(i)]);
  std::vector<GameObject*> live;
  for (int i = 0; i < 40; ++i)
    if (i % 3 != 0) live.push_back(roots[size_t(i)]);
  Scene scene = SceneRegistry::active();
  EXPECT_EQ(scene.GetRootGameObjects(), live);
  // Sibling indices count live roots only, so the holes don't show: r1 has 0, r2 has 1, r4 has 2.
  for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(live[i]->transform()->GetSiblingIndex(), int(i));

  live[5]->transform()->SetAsFirstSibling();
  // An index past the end is clamped, so the root becomes the last one.
  live[0]->transform()->SetSiblingIndex(1000);
  std::vector<GameObject*> moved = live;
  // Repeats the first move on the plain vector: element 5 goes to the front and elements 0 to 4
  // shift back by one. The erase and push_back below repeat the second move.
  std::rotate(moved.begin(), moved.begin() + 5, moved.begin() + 6);
  GameObject* oldFirst = live[0];
  moved.erase(std::find(moved.begin(), moved.end(), oldFirst));
  moved.push_back(oldFirst);
  EXPECT_EQ(scene.GetRootGameObjects(), moved);
  for (size_t i = 0; i < moved.size(); ++i) EXPECT_EQ(moved[i]->transform()->GetSiblingIndex(), int(i));

  // Destroying roots while the scene is walked neither skips nor repeats the others.
  std::vector<std::string> seen;
  int visits = 0;
  Registry::Walk(true, [&](GameObject* g) {
    ++visits;
    seen.push_back(g->name());
    // Every odd visit destroys the last root unless that is the one being visited. The 26 roots
    // thus shrink from the back while the walk advances from the front; they meet after 17 visits,
    // with 9 roots destroyed.
    if (visits % 2 == 1) {
      std::vector<GameObject*> now = scene.GetRootGameObjects();
      if (now.back() != g) Object::DestroyImmediate(now.back());
    }
    return true;
  });
  std::vector<std::string> remaining;
  for (GameObject* g : scene.GetRootGameObjects()) remaining.push_back(g->name());
  // The victims lie ahead of the walk, so none of them was visited, and the names seen are exactly
  // the survivors in order.
  EXPECT_EQ(seen, remaining);
  EXPECT_EQ(scene.rootCount(), int(remaining.size()));
}

}  // namespace
