// The satellite assembly records: JSON through the engine's record facility, and the marker
// components as scene files and prefabs configure them.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animator.h"
#include "engine/json/Json.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/scene/SceneFile.h"
#include "orbit/OrbitViewComponents.h"
#include "orbit/SatelliteConfig.h"
#include "orbit/SatelliteEditor.h"
#include "orbit/SatelliteEditorNew.h"
#include "orbit/SatelliteObject.h"
#include "orbit/SatellitePart.h"
#include "orbit/SatelliteUnit.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Builds a unit with its fields set to recognisable values, so that one lost or swapped in JSON
// shows up. Only the name, the direction and the sort vary; isSameDepth follows from the sort,
// true for odd numbers, so 3 gives true and 2 gives false.
SatelliteUnit Node(std::string name, Direction dir, int32_t sort) {
  SatelliteUnit u;
  u.rootName = "root";
  u.dependName = "body";
  u.rotate = Quaternion::Euler(10, 20, 30);
  u.pos = {1.5f, -2, 0.25f};
  // Has to come before the next statement, which moves the name away.
  u.templateName = "tpl_" + name;
  u.nodeName = std::move(name);
  u.dir = dir;
  u.angleOffSet = {0, 90, 0};
  u.nodescale = {1, 1, 1};
  u.asRootScale = {0.5f, 0.5f, 0.5f};
  u.sort = sort;
  u.localRotate = Quaternion::Euler(0, 45, 0);
  u.isSameDepth = sort % 2 == 1;
  return u;
}

TEST(SatelliteAssembly, AUnitTreeSurvivesAJsonRoundTrip) {
  SatelliteUnit root = Node("body", Direction::Forward, 0);
  SatelliteUnit wing = Node("wing", Direction::LAndR_L, 1);
  wing.lockObjs = {{"body", Direction::Every_L}, {"antenna", Direction::FAndB_B}};
  wing.satellites.push_back(Node("panel", Direction::Every_R, 3));
  // push_back stores a copy, so the wing needs its locks and its panel before this point; later
  // changes to the local variable would not reach the tree.
  root.satellites.push_back(wing);
  root.satellites.push_back(Node("antenna", Direction::Back, 2));

  const std::string text = engine::json::Write(root);
  const SatelliteUnit back = engine::json::Read<SatelliteUnit>(text);
  // Comparing the two texts covers the written fields in one step. It cannot notice a field that
  // is missing from both, so the checks below look at values in the tree itself, down to the
  // second level.
  EXPECT_EQ(engine::json::Write(back), text);
  ASSERT_EQ(back.satellites.size(), 2u);
  ASSERT_EQ(back.satellites[0].satellites.size(), 1u);
  const SatelliteUnit& panel = back.satellites[0].satellites[0];
  EXPECT_EQ(panel.nodeName, "panel");
  EXPECT_EQ(panel.dir, Direction::Every_R);
  EXPECT_EQ(panel.sort, 3);
  EXPECT_TRUE(panel.isSameDepth);
  EXPECT_EQ(back.satellites[0].lockObjs[1].nodeName, "antenna");
  EXPECT_EQ(back.satellites[0].lockObjs[1].dir, Direction::FAndB_B);
  EXPECT_TRUE(back.rotate == root.rotate);
  EXPECT_TRUE(back.asRootScale == Vector3(0.5f, 0.5f, 0.5f));

  // Members in declared order; the direction as its number.
  const std::string leaf = engine::json::Write(Node("x", Direction::Every_L, 7));
  // A search limited to position 0 pins the start of the text: the nested list comes first, even
  // when empty.
  EXPECT_EQ(leaf.rfind(R"({"satellites":[],"rootName":"root","dependName":"body","rotate":{"x":)", 0), 0u) << leaf;
  EXPECT_NE(leaf.find(R"("nodeName":"x","dir":11,"angleOffSet":{"x":0.0,"y":90.0,"z":0.0})"), std::string::npos)
      << leaf;
  EXPECT_NE(leaf.find(R"("sort":7,"localRotate":)"), std::string::npos) << leaf;
  // The closing brace in the fragment shows that isSameDepth is the last member. It is true
  // because the sort, 7, is odd.
  EXPECT_NE(leaf.find(R"("lockObjs":[],"isSameDepth":true})"), std::string::npos) << leaf;
}

TEST(SatelliteAssembly, StoredTextFillsWhatItHasAndKeepsDefaultsForTheRest) {
  // The unknown member "future" has to be skipped without an error, and 5 is read as the direction
  // LAndR_R.
  const auto unit = engine::json::Read<SatelliteUnit>(
      R"({"nodeName":"solar","dir":5,"satellites":[{"nodeName":"cell"}],"future":true})");
  EXPECT_EQ(unit.nodeName, "solar");
  EXPECT_EQ(unit.dir, Direction::LAndR_R);
  ASSERT_EQ(unit.satellites.size(), 1u);
  EXPECT_EQ(unit.satellites[0].nodeName, "cell");
  EXPECT_TRUE(unit.satellites[0].satellites.empty());
  // A missing rotation has to stay the identity, not four zeros, which would be no rotation at
  // all.
  EXPECT_TRUE(unit.rotate == Quaternion::identity());
  EXPECT_EQ(unit.sort, 0);

  std::string error;
  // A value of the wrong type fails the whole read, and the error gives the path to it, with the
  // list index, so a bad entry can be found in a large tree.
  EXPECT_FALSE(engine::json::TryRead<SatelliteUnit>(R"({"satellites":[{"sort":"high"}]})", &error));
  EXPECT_NE(error.find("satellites[0].sort"), std::string::npos) << error;
}

TEST(SatelliteAssembly, AConfigListsItsPartsInOrder) {
  SatelliteConfig config;
  EXPECT_TRUE(config.partConfigs.empty());
  config.rootScale = 1.25f;
  // The values follow the declared order of the part: id, position, rotation, scale. Position and
  // scale are both vectors, so swapping them would still compile; the checks on the text and on
  // the scale below would catch it.
  config.partConfigs.push_back({4, {0, 1, 0}, Quaternion::Euler(0, 90, 0), {2, 2, 2}});
  config.partConfigs.push_back({9, {0, -1, 0}, Quaternion::identity(), {1, 1, 1}});
  const std::string text = engine::json::Write(config);
  EXPECT_EQ(text.rfind(R"({"partConfigs":[{"id":4,"pos":{"x":0.0,"y":1.0,"z":0.0},"rotate":)", 0), 0u) << text;
  const auto back = engine::json::Read<SatelliteConfig>(text);
  ASSERT_EQ(back.partConfigs.size(), 2u);
  EXPECT_EQ(back.partConfigs[1].id, 9);
  EXPECT_TRUE(back.partConfigs[0].scale == Vector3(2, 2, 2));
  // 1.25 is exact in binary and survives the decimal text, so no tolerance is needed.
  EXPECT_EQ(back.rootScale, 1.25f);
}

// A model template: editors referring to each other, the part list and the energy animator; a
// copy of the template refers to its own objects.
constexpr const char* kModel = R"({
  "name": "Sat",
  "components": [
    {"type": "SatelliteEditor", "fields": {
      "satelliteUnit": {"nodeName": "body", "satellites": [{"nodeName": "wing", "dir": 7}]},
      "satellites": ["Sat/Wing#SatelliteEditor"], "direction": 0, "isOverrideScale": true,
      "overrideScale": {"x": 2, "y": 2, "z": 2}}},
    {"type": "SatelliteEditorNew", "fields": {"satelliteParts": ["Sat/Wing#SatellitePart", "Sat#SatellitePart"]}},
    {"type": "SatellitePart", "fields": {"partId": 1, "targetPos": {"x": 0, "y": 0, "z": 0}}},
    {"type": "SatelliteObject", "fields": {"energyAnimator": "Sat/Wing#Animator"}}
  ],
  "children": [
    {"name": "Wing", "components": [
      {"type": "SatelliteEditor", "fields": {
        "root": "Sat#SatelliteEditor", "depend": "Sat#SatelliteEditor", "direction": 7, "isSameDepth": true,
        "lockDirObjs": [{"satellite": "Sat#SatelliteEditor", "direction": 3}], "angleOffSet": {"x": 0, "y": 180, "z": 0}}},
      {"type": "SatellitePart", "fields": {"partId": 2, "targetPos": {"x": 1, "y": 0, "z": 0},
                                           "targetRotation": {"x": 0, "y": 0.70710677, "z": 0, "w": 0.70710677}}},
      {"type": "Animator", "fields": {"defaultState": "energy"}}
    ]}
  ]
})";

TEST(SatelliteAssembly, ModelTemplatesConfigureTheMarkersWithReferencesIntoEachCopy) {
  testsupport::Harness h;
  // The template names its marker components by string, so their types are registered before it is
  // created and copied.
  RegisterOrbitViewComponents();
  auto* prefab = engine::Prefab::Create(kModel, "Sat.prefab.json");
  // Two copies are needed: with one, a reference that leads into a shared or earlier object could
  // not be told from a correct one.
  engine::GameObject* first = prefab->Instantiate();
  engine::GameObject* second = prefab->Instantiate();
  // The fragment leaves out the first letter to match both "Error" and "error".
  EXPECT_FALSE(h.log().Contains("rror")) << "every field reads";

  for (engine::GameObject* sat : {first, second}) {
    engine::GameObject* wing = sat->transform()->Find("Wing")->gameObject();
    auto* body = sat->GetComponent<SatelliteEditor>();
    auto* wingEditor = wing->GetComponent<SatelliteEditor>();
    // These stop the test before a missing component is dereferenced below.
    ASSERT_NE(body, nullptr);
    ASSERT_NE(wingEditor, nullptr);
    EXPECT_EQ(body->satelliteUnit.nodeName, "body");
    ASSERT_EQ(body->satelliteUnit.satellites.size(), 1u);
    // The 7 in the template is LAndR_L, both in the nested record here and in the wing editor's
    // own direction.
    EXPECT_EQ(body->satelliteUnit.satellites[0].dir, Direction::LAndR_L);
    ASSERT_EQ(body->satellites.size(), 1u);
    // A reference is written as the object's path, then # and the component type. Comparing
    // pointers with the wing found under this very copy fails if the reference still leads to the
    // template or to the other copy.
    EXPECT_EQ(body->satellites[0].get(), wingEditor);
    EXPECT_TRUE(body->isOverrideScale);
    EXPECT_TRUE(body->overrideScale == Vector3(2, 2, 2));
    // The template gives the body no root, and a reference that is left out has to read as null.
    EXPECT_EQ(body->root.get(), nullptr);
    EXPECT_EQ(wingEditor->root.get(), body);
    EXPECT_EQ(wingEditor->depend.get(), body);
    EXPECT_EQ(wingEditor->direction, Direction::LAndR_L);
    ASSERT_EQ(wingEditor->lockDirObjs.size(), 1u);
    EXPECT_EQ(wingEditor->lockDirObjs[0].satellite.get(), body);
    EXPECT_EQ(wingEditor->lockDirObjs[0].direction, Direction::Left);

    auto* parts = sat->GetComponent<SatelliteEditorNew>();
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->satelliteParts.size(), 2u);
    // The list keeps the order of the file, not that of the hierarchy: the wing's part, with id 2,
    // comes before the part on the parent, with id 1.
    EXPECT_EQ(parts->satelliteParts[0].get(), wing->GetComponent<SatellitePart>());
    EXPECT_EQ(parts->satelliteParts[0]->partId, 2);
    // A quaternion holds the sine and cosine of half the angle; 0.70710677 is both for 45 degrees,
    // so this is a turn of 90 degrees about Y.
    EXPECT_TRUE(parts->satelliteParts[0]->targetRotation == Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(parts->satelliteParts[1]->partId, 1);

    auto* object = sat->GetComponent<SatelliteObject>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->energyAnimator.get(), wing->GetComponent<engine::Animator>());
    // The default state is already current although no frame has been stepped since the copy was
    // made.
    EXPECT_EQ(object->energyAnimator->currentState(), "energy");
  }
  // The loop ties an animator to its own copy; this shows that the two copies do not share one.
  EXPECT_NE(first->GetComponent<SatelliteObject>()->energyAnimator.get(),
            second->GetComponent<SatelliteObject>()->energyAnimator.get());
  engine::Object::Destroy(prefab);
}

TEST(SatelliteAssembly, NewEditorsStartEmpty) {
  testsupport::Harness h;
  auto* go = engine::GameObject::Create("sat");
  // Added by C++ type, so nothing has to be registered by name first. The lists have to be empty
  // without any template to fill them.
  auto* editor = go->AddComponent<SatelliteEditor>();
  EXPECT_TRUE(editor->satellites.empty());
  EXPECT_TRUE(editor->lockDirObjs.empty());
  EXPECT_TRUE(editor->satelliteUnit.satellites.empty());
  EXPECT_TRUE(go->AddComponent<SatelliteEditorNew>()->satelliteParts.empty());
}

}  // namespace
}  // namespace vantaro
