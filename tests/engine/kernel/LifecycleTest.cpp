// Behaviour lifecycle: callback order, activation, destruction timing and order, errors.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Probe.h"
#include "engine/object/AwakeBatch.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "tests/support/Harness.h"

using namespace engine;
using kerneltest::AddProbe;
using kerneltest::Journal;
using kerneltest::Probe;
using Events = std::vector<std::string>;

namespace {

// Checks which callbacks a behaviour gets, in what order and at what moment. AddProbe attaches a
// Probe whose callbacks append "label.Callback" to the shared Journal; a test changes something,
// runs frames with Step() and compares the entries that Take() hands over. Since Take() also
// empties the journal, each comparison covers just the time since the previous one, and a bare
// Take() drops setup entries. Actions placed in a Probe's onUpdate or onDestroy make changes from
// inside a callback.
class Lifecycle : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The journal is static and outlives the fixture, so entries from an earlier test, its teardown
  // included, have to go first.
  Lifecycle() { Journal().clear(); }
  // Journal entries since the last call.
  Events Take() {
    Events out = std::move(Journal());
    // A moved-from vector is valid but its content is unspecified, so it is cleared explicitly.
    Journal().clear();
    return out;
  }
};

TEST_F(Lifecycle, AwakeAndOnEnableAtOnceThenStartBeforeFirstUpdate) {
  GameObject* go = GameObject::Create("a");
  AddProbe(go, "a");
  // No frame has run yet: both callbacks happen inside AddComponent.
  EXPECT_EQ(Take(), (Events{"a.Awake", "a.OnEnable"}));
  Step();
  EXPECT_EQ(Take(), (Events{"a.Start", "a.Update", "a.LateUpdate"}));
  Step();
  EXPECT_EQ(Take(), (Events{"a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  GameObject* go = GameObject::Create("host");
  Probe* host = AddProbe(go, "host");
  Step();
  Take();
  host->onUpdate = [&] {
    host->onUpdate = nullptr;
    AddProbe(go, "late");
  };
  Step();
  // "late" wakes in the middle of host's Update, but gets no Start, Update or LateUpdate in this
  // frame, even though the LateUpdate phase is still to come.
  EXPECT_EQ(Take(), (Events{"host.Update", "late.Awake", "late.OnEnable", "host.LateUpdate"}));
  Step();
  // Start runs for the newcomer before any Update of the frame, so even host's Update comes after
  // it.
  EXPECT_EQ(Take(), (Events{"late.Start", "host.Update", "late.Update", "host.LateUpdate", "late.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivation) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(parent->transform());
  // Switched off before the probes are added; on an active object they would wake at once.
  parent->SetActive(false);
  AddProbe(parent, "p");
  AddProbe(child, "c");
  Step();
  EXPECT_TRUE(Take().empty());
  // The child's own flag stays true; it is the inactive parent that makes it inactive in the
  // hierarchy.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());

  parent->SetActive(true);
  // Activation goes parent first and finishes Awake and OnEnable on one object before it moves to
  // the next.
  EXPECT_EQ(Take(), (Events{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(Take(), (Events{"p.OnDisable", "c.OnDisable"}));
  parent->SetActive(true);  // Awake only once; Start still pending
  EXPECT_EQ(Take(), (Events{"p.OnEnable", "c.OnEnable"}));
  Step();
  // The Start calls, held back through two activations, run together before the first Update.
  EXPECT_EQ(Take(), (Events{"p.Start", "c.Start", "p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledBehaviourAwakesButStartsOnlyWhenEnabled) {
  GameObject* go = GameObject::Create("go");
  // The object is inactive while the probe is added, which leaves time to disable the probe before
  // its Awake.
  go->SetActive(false);
  Probe* p = AddProbe(go, "p");
  p->SetEnabled(false);
  go->SetActive(true);
  // Awake depends on the object being active, OnEnable also on the behaviour being enabled.
  EXPECT_EQ(Take(), (Events{"p.Awake"}));
  EXPECT_FALSE(p->isActiveAndEnabled());
  RunFrames(2);
  EXPECT_TRUE(Take().empty());
  p->SetEnabled(true);
  EXPECT_EQ(Take(), (Events{"p.OnEnable"}));
  Step();
  // Start was still owed after the two idle frames and runs in the first frame after enabling.
  EXPECT_EQ(Take(), (Events{"p.Start", "p.Update", "p.LateUpdate"}));
  p->SetEnabled(false);
  Step();
  EXPECT_EQ(Take(), (Events{"p.OnDisable"}));
}

TEST_F(Lifecycle, AwakeBatchHoldsCreationStepsUntilTheTreeIsBuilt) {
  GameObject* root;
  GameObject* hidden;
  Probe* first;
  {
    AwakeBatch batch;
    root = GameObject::Create("root");
    first = AddProbe(root, "first");
    first->label = "configured";  // a field set after adding, seen by Awake
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    AddProbe(child, "child");
    hidden = GameObject::Create("hidden");
    AddProbe(hidden, "hidden");
    // Deactivated before the batch ends. Whether an object wakes is decided at the end of the
    // batch, so this one stays asleep until it is activated below.
    hidden->SetActive(false);
    {
      AwakeBatch inner;  // nested batches end with the outermost
    }
    // The inner batch has already ended here, and still nothing has woken.
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(first->awake());
  }
  // The label "configured" shows that Awake ran after the field was set. Objects wake in the order
  // they were added, and "hidden" is left out.
  EXPECT_EQ(Take(), (Events{"configured.Awake", "configured.OnEnable", "child.Awake", "child.OnEnable"}));
  hidden->SetActive(true);
  EXPECT_EQ(Take(), (Events{"hidden.Awake", "hidden.OnEnable"}));
  Step();
  EXPECT_EQ(Take().front(), "configured.Start");
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrame) {
  GameObject* go = GameObject::Create("doomed");
  Probe* p = AddProbe(go, "p");
  Step();
  Take();
  // Handles, because the raw pointers dangle once the frame has ended.
  Ref<GameObject> goRef(go);
  Ref<Probe> probeRef(p);
  p->onUpdate = [&] { Object::Destroy(go); };
  Step();
  // Still updated to the end of this frame, then disabled and destroyed.
  EXPECT_EQ(Take(), (Events{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
  EXPECT_FALSE(goRef);
  EXPECT_FALSE(probeRef);
  Step();
  EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, DestroyIsPendingUntilTheFrameEnds) {
  GameObject* go = GameObject::Create("doomed");
  Ref<GameObject> ref(go);
  Object::Destroy(go);
  EXPECT_TRUE(go->pendingDestroy());
  EXPECT_TRUE(ref);
  // Until the frame ends the object can still be found by name.
  EXPECT_EQ(GameObject::Find("doomed"), go);
  Object::Destroy(go);  // a second request changes nothing
  Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(GameObject::Find("doomed"), nullptr);
}

TEST_F(Lifecycle, DestroyWithDelayWaitsForScaledTime) {
  GameObject* go = GameObject::Create("later");
  Ref<GameObject> ref(go);
  Object::Destroy(go, 0.5f);
  // Four frames of 0.1 s reach 0.4, short of the 0.5 s delay; the fifth step below reaches it.
  RunFrames(4, 0.1);
  EXPECT_TRUE(ref);
  Step(0.1);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyImmediateActsAtOnce) {
  GameObject* go = GameObject::Create("now");
  AddProbe(go, "p");
  Take();
  Ref<GameObject> ref(go);
  Object::DestroyImmediate(go);
  // No Step() is needed: the callbacks have run and the handle is null when DestroyImmediate
  // returns.
  EXPECT_EQ(Take(), (Events{"p.OnDisable", "p.OnDestroy"}));
  EXPECT_FALSE(ref);
}

// Destroying a tree: the whole tree is deactivated first (OnDisable, parent first), then OnDestroy
// runs parent first; every object is still reachable until all callbacks have run.
TEST_F(Lifecycle, DestroyingATreeDisablesThenDestroysParentFirst) {
  GameObject* root = GameObject::Create("root");
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->transform()->SetParent(root->transform());
  b->transform()->SetParent(a->transform());
  AddProbe(root, "root");
  Probe* pa = AddProbe(a, "a");
  Probe* pb = AddProbe(b, "b");
  Take();
  Ref<Probe> seenFromA;
  // Runs during a's OnDestroy, before b has had its own, and looks the child's component up in the
  // usual way.
  pa->onDestroy = [&] { seenFromA = b->GetComponent<Probe>(); };
  Ref<Probe> bRef(pb);
  Object::DestroyImmediate(root);
  EXPECT_EQ(Take(), (Events{"root.OnDisable", "a.OnDisable", "b.OnDisable", "root.OnDestroy", "a.OnDestroy",
                            "b.OnDestroy"}));
  EXPECT_EQ(seenFromA, bRef);  // the child was still there during the parent's OnDestroy
  EXPECT_FALSE(bRef);
}

TEST_F(Lifecycle, DestroyingAChildDetachesItFromItsParent) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(parent->transform());
  Object::Destroy(child);
  // Destroy only marks the child, so it stays attached until the end of the frame.
  EXPECT_EQ(parent->transform()->childCount(), 1);
  Step();
  EXPECT_EQ(parent->transform()->childCount(), 0);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
  GameObject* go = GameObject::Create("go");
  Probe* p = AddProbe(go, "p");
  Take();
  Object::DestroyImmediate(p);
  EXPECT_EQ(Take(), (Events{"p.OnDisable", "p.OnDestroy"}));
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  // The one component left is the Transform.
  EXPECT_EQ(go->components().size(), 1u);

  // An object can't exist without its Transform, so the request is logged as an error and nothing
  // changes.
  Object::DestroyImmediate(go->transform());  // refused
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Can't destroy Transform component"));
  EXPECT_NE(go->transform(), nullptr);
}

TEST_F(Lifecycle, NeverAwakeBehaviourGetsNoOnDestroy) {
  GameObject* go = GameObject::Create("go");
  go->SetActive(false);
  // Added to an inactive object, so Awake never runs, and neither OnDisable nor OnDestroy is owed.
  AddProbe(go, "p");
  Object::DestroyImmediate(go);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
  GameObject* go = GameObject::Create("thrower");
  Probe* bad = AddProbe(go, "bad");
  AddProbe(go, "good");
  bad->onUpdate = [] { throw std::runtime_error("boom"); };
  Take();
  Step();
  // "bad.Update" is listed because Probe journals the call before it runs the extra action that
  // throws. The throwing behaviour isn't switched off: it still gets its LateUpdate.
  EXPECT_EQ(Take(), (Events{"bad.Start", "good.Start", "bad.Update", "good.Update", "bad.LateUpdate",
                            "good.LateUpdate"}));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "boom"));
  // The log entry names the type, the callback and the object, so the culprit can be found.
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Probe.Update on 'thrower'"));
}

TEST_F(Lifecycle, BehaviourDestroyedDuringUpdateIsNotUpdatedAfterwards) {
  GameObject* go = GameObject::Create("go");
  Probe* first = AddProbe(go, "first");
  Probe* second = AddProbe(go, "second");
  Step();
  Take();
  // Removes the next behaviour in line while the engine is going through them; it must not be
  // called after that.
  first->onUpdate = [&] { Object::DestroyImmediate(second); };
  Step();
  EXPECT_EQ(Take(), (Events{"first.Update", "second.OnDisable", "second.OnDestroy", "first.LateUpdate"}));
}

TEST_F(Lifecycle, DisablingDuringUpdateSkipsTheRestAndReEnablingMovesToTheEnd) {
  GameObject* go = GameObject::Create("go");
  Probe* a = AddProbe(go, "a");
  Probe* b = AddProbe(go, "b");
  Probe* c = AddProbe(go, "c");
  Step();
  Take();
  a->onUpdate = [&] {
    a->onUpdate = nullptr;
    b->SetEnabled(false);
  };
  Step();
  // b drops out before its turn, and c, which follows it, must not be skipped because of that.
  EXPECT_EQ(Take(), (Events{"a.Update", "b.OnDisable", "c.Update", "a.LateUpdate", "c.LateUpdate"}));
  b->SetEnabled(true);
  Step();
  // Enabling b again puts it behind c, so its earlier place between a and c is lost.
  EXPECT_EQ(Take(), (Events{"b.OnEnable", "a.Update", "c.Update", "b.Update", "a.LateUpdate", "c.LateUpdate",
                            "b.LateUpdate"}));
  (void)c;
}

TEST_F(Lifecycle, PauseAndQuitReachEveryAwakeBehaviourOnActiveObjects) {
  GameObject* on = GameObject::Create("on");
  AddProbe(on, "enabled");
  // Its Awake runs on adding, before it is disabled, so it counts as awake and still hears pause
  // and quit.
  AddProbe(on, "disabled")->SetEnabled(false);
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  AddProbe(off, "inactive");
  Take();
  std::vector<bool> heard;
  engine().AddPauseListener([&](bool p) { heard.push_back(p); });
  int quits = 0;
  engine().AddQuitListener([&] { ++quits; });

  engine().Pause(true);
  engine().Pause(true);  // no change, no event
  engine().Pause(false);
  // Being disabled doesn't block these events; "inactive" never woke and hears nothing.
  EXPECT_EQ(Take(), (Events{"enabled.Pause(true)", "disabled.Pause(true)", "enabled.Pause(false)",
                            "disabled.Pause(false)"}));
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  EXPECT_FALSE(engine().quitRequested());
  engine().Quit();
  engine().Quit();
  EXPECT_EQ(Take(), (Events{"enabled.Quit", "disabled.Quit"}));
  // The second Quit() reaches neither behaviours nor listeners.
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(Lifecycle, ShutdownDestroysEverything) {
  GameObject* go = GameObject::Create("go");
  AddProbe(go, "p");
  GameObject* hidden = GameObject::Create("hidden");
  // An inactive root without a behaviour leaves no journal entry, so only its handle can show that
  // shutdown reached it.
  hidden->SetActive(false);
  Take();
  Ref<GameObject> a(go), b(hidden);
  engine().Shutdown();
  EXPECT_EQ(Take(), (Events{"p.OnDisable", "p.OnDestroy"}));
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(SceneRegistry::loaded().empty());
  // The engine keeps working afterwards.
  GameObject* again = GameObject::Create("again");
  AddProbe(again, "q");
  Step();
  // Creating an object works even though the scene list was just empty, and the full callback
  // sequence runs.
  EXPECT_EQ(Take(), (Events{"q.Awake", "q.OnEnable", "q.Start", "q.Update", "q.LateUpdate"}));
}

}  // namespace
