// Ray casts against spheres, boxes and meshes placed by rotated and non-uniformly scaled
// transforms, with hand-computed hit points and normals.
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneFile.h"
#include "tests/support/Harness.h"

namespace {

using engine::GameObject;
using engine::Physics;
using engine::Quaternion;
using engine::Ray;
using engine::RaycastHit;
using engine::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << actual.ToString();
  EXPECT_NEAR(actual.y, expected.y, eps) << actual.ToString();
  EXPECT_NEAR(actual.z, expected.z, eps) << actual.ToString();
}

engine::SphereCollider* Sphere(const char* name, const Vector3& position, float radius = 1.0f) {
  auto* go = GameObject::Create(name);
  go->transform()->SetPosition(position);
  auto* sphere = go->AddComponent<engine::SphereCollider>();
  sphere->radius = radius;
  return sphere;
}

// A unit cube around the origin, faces clockwise from outside.
engine::Mesh* Cube() {
  std::vector<Vector3> v;
  for (int i = 0; i < 8; ++i) v.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
  auto* mesh = engine::New<engine::Mesh>();
  mesh->SetVertices(v);
  std::vector<int> t = {0, 2, 3, 0, 3, 1,   // -z
                        4, 5, 7, 4, 7, 6,   // +z
                        0, 4, 6, 0, 6, 2,   // -x
                        1, 3, 7, 1, 7, 5,   // +x
                        0, 1, 5, 0, 5, 4,   // -y
                        2, 6, 7, 2, 7, 3};  // +y
  mesh->SetTriangles(t);
  return mesh;
}

class RaycastTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  RaycastTest() { engine::Screen::SetResolution(200, 100); }
  ~RaycastTest() override {
    engine::Screen::SetResolution(1920, 1080);
    Physics::SetQueriesHitBackfaces(false);
    Physics::SetQueriesHitTriggers(true);
  }

  // A camera at (0, 0, -10) looking along +z; its ray through the screen centre.
  Ray CentreRay() {
    auto* cam = GameObject::Create("camera")->AddComponent<engine::Camera>();
    cam->transform()->SetPosition({0.0f, 0.0f, -10.0f});
    return cam->ScreenPointToRay({100.0f, 50.0f, 0.0f});
  }
};

TEST_F(RaycastTest, ScreenCentreRayHitsTheNearerOfTwoSpheres) {
  auto* far = Sphere("far", {0.0f, 0.0f, 5.0f});
  auto* near = Sphere("near", {0.0f, 0.0f, 0.0f});
  const Ray ray = CentreRay();  // from the near plane, z = -9.7
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider(), near);
  EXPECT_EQ(hit.transform(), near->transform());
  ExpectNear(hit.point, {0.0f, 0.0f, -1.0f});
  ExpectNear(hit.normal, {0.0f, 0.0f, -1.0f});
  EXPECT_NEAR(hit.distance, 8.7f, 1e-4f);

  const auto all = Physics::RaycastAll(ray);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider(), near);
  EXPECT_EQ(all[1].collider(), far);
  EXPECT_NEAR(all[1].distance, 13.7f, 1e-4f);

  // Too short, or starting inside the near one.
  EXPECT_FALSE(Physics::Raycast(ray, 8.0f));
  EXPECT_FALSE(Physics::Raycast(ray, -1.0f));
  ASSERT_TRUE(Physics::Raycast(Ray(Vector3::zero(), Vector3::forward()), hit));
  EXPECT_EQ(hit.collider(), far);

  // An off-centre ray grazes the near sphere's side: the normal points from its centre.
  ASSERT_TRUE(Physics::Raycast(Ray({0.6f, 0.0f, -10.0f}, Vector3::forward()), hit));
  ExpectNear(hit.point, {0.6f, 0.0f, -0.8f});
  ExpectNear(hit.normal, {0.6f, 0.0f, -0.8f});
}

TEST_F(RaycastTest, LayersStatesAndTriggersDecideWhatIsHit) {
  auto* far = Sphere("far", {0.0f, 0.0f, 5.0f});
  auto* near = Sphere("near", {0.0f, 0.0f, 0.0f});
  near->gameObject()->SetLayer(8);
  const Ray ray = CentreRay();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, ~(1 << 8)));
  EXPECT_EQ(hit.collider(), far);
  EXPECT_FALSE(Physics::Raycast(ray, Physics::kInfinity, 1 << 9));
  // The "Ignore Raycast" layer only with a mask that names it.
  near->gameObject()->SetLayer(2);
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider(), far);
  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Physics::AllLayers));
  EXPECT_EQ(hit.collider(), near);
  near->gameObject()->SetLayer(0);

  // In turn: disabled, inactive, inactive parent, trigger with triggers off, destroyed.
  near->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider(), far);
  near->SetEnabled(true);
  near->gameObject()->SetActive(false);
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider(), far);
  near->gameObject()->SetActive(true);
  auto* parent = GameObject::Create("parent");
  near->transform()->SetParent(parent->transform());
  parent->SetActive(false);
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider(), far);
  parent->SetActive(true);
  near->isTrigger = true;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider(), near);
  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider(), far);
  engine::Object::DestroyImmediate(far->gameObject());
  EXPECT_EQ(hit.collider(), nullptr);  // a kept hit names no destroyed collider
  EXPECT_FALSE(Physics::Raycast(ray, hit));
  EXPECT_EQ(Physics::RaycastAll(ray).size(), 0u);

  // A collider asked on its own ignores its layer and the trigger setting.
  EXPECT_TRUE(near->Raycast(ray, hit, 100.0f));
  EXPECT_FALSE(near->Raycast(ray, hit, 1.0f));
}

TEST_F(RaycastTest, MeshColliderHitsFrontFacesAtThePointAndNormal) {
  auto* go = GameObject::Create("quad");
  go->transform()->SetPosition({0.0f, 0.0f, -3.0f});
  go->transform()->SetRotation(Quaternion::Euler(0.0f, 45.0f, 0.0f));
  go->transform()->SetLocalScale({4.0f, 4.0f, 1.0f});
  go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Mesh::GetBuiltin("Quad"));
  auto* collider = go->AddComponent<engine::MeshCollider>();
  EXPECT_EQ(collider->sharedMesh(), engine::Mesh::GetBuiltin("Quad"));  // taken from the filter
  Sphere("behind", {0.0f, 0.0f, 5.0f});

  const Ray ray = CentreRay();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider(), collider);
  ExpectNear(hit.point, {0.0f, 0.0f, -3.0f});
  ExpectNear(hit.normal, {-0.70710678f, 0.0f, -0.70710678f});
  EXPECT_NEAR(hit.distance, 6.7f, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.x, 0.5f, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.y, 0.5f, 1e-4f);
  EXPECT_GE(hit.triangleIndex, 0);

  // Off the centre, on the plane x + z = -3: the point lies 0.5·√2 along the quad's 4-unit-wide
  // x axis and 1 up its 4-unit-high y axis.
  ASSERT_TRUE(Physics::Raycast(Ray({0.5f, 1.0f, -10.0f}, Vector3::forward()), hit));
  ExpectNear(hit.point, {0.5f, 1.0f, -3.5f});
  EXPECT_NEAR(hit.textureCoord.x, 0.5f + 0.70710678f / 4.0f, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-4f);

  // Seen from behind the quad is not there, unless back faces are asked for.
  go->transform()->SetRotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_NE(hit.collider(), collider);
  Physics::SetQueriesHitBackfaces(true);
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider(), collider);
  ExpectNear(hit.normal, {0.0f, 0.0f, -1.0f});
}

TEST_F(RaycastTest, BoxAndConvexMeshUnderRotationAndNonUniformScale) {
  // Scale (4, 2, 1) then 90° about z: local x runs along world y, local y along world -x.
  auto* boxObject = GameObject::Create("box");
  boxObject->transform()->SetRotation(Quaternion::Euler(0.0f, 0.0f, 90.0f));
  boxObject->transform()->SetLocalScale({4.0f, 2.0f, 1.0f});
  auto* box = boxObject->AddComponent<engine::BoxCollider>();
  ExpectNear(box->bounds().extents, {1.0f, 2.0f, 0.5f});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({-10.0f, 0.5f, 0.0f}, Vector3::right()), hit));
  ExpectNear(hit.point, {-1.0f, 0.5f, 0.0f});
  ExpectNear(hit.normal, {-1.0f, 0.0f, 0.0f});
  EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
  ASSERT_TRUE(Physics::Raycast(Ray({0.0f, 10.0f, 0.0f}, Vector3::down()), hit));
  ExpectNear(hit.point, {0.0f, 2.0f, 0.0f});
  ExpectNear(hit.normal, {0.0f, 1.0f, 0.0f});
  // The box's own centre and size count too.
  box->center = Vector3(0.5f, 0.0f, 0.0f);  // one world unit up
  ASSERT_TRUE(Physics::Raycast(Ray({0.0f, 10.0f, 0.0f}, Vector3::down()), hit));
  EXPECT_NEAR(hit.point.y, 4.0f, 1e-4f);
  EXPECT_FALSE(Physics::Raycast(Ray({0.0f, 1.0f, 0.0f}, Vector3::down())));  // from inside
  engine::Object::DestroyImmediate(boxObject);

  // Scale (2, 4, 6) then 90° about y: local z runs along world x, local x along world -z.
  auto* meshObject = GameObject::Create("hull");
  meshObject->transform()->SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
  meshObject->transform()->SetLocalScale({2.0f, 4.0f, 6.0f});
  auto* hull = meshObject->AddComponent<engine::MeshCollider>();
  hull->SetSharedMesh(Cube());
  for (bool convex : {false, true}) {
    hull->convex = convex;
    SCOPED_TRACE(convex ? "convex" : "triangles");
    ExpectNear(hull->bounds().extents, {3.0f, 2.0f, 1.0f});
    ASSERT_TRUE(Physics::Raycast(Ray({-10.0f, 0.5f, 0.2f}, Vector3::right()), hit));
    ExpectNear(hit.point, {-3.0f, 0.5f, 0.2f});
    ExpectNear(hit.normal, {-1.0f, 0.0f, 0.0f});
    ASSERT_TRUE(Physics::Raycast(Ray({0.3f, -10.0f, 0.4f}, Vector3::up()), hit));
    ExpectNear(hit.point, {0.3f, -2.0f, 0.4f});
    ExpectNear(hit.normal, {0.0f, -1.0f, 0.0f});
    EXPECT_FALSE(Physics::Raycast(Ray(Vector3::zero(), Vector3::right())));
    EXPECT_FALSE(Physics::Raycast(Ray({-10.0f, 2.5f, 0.0f}, Vector3::right())));
  }
  // A convex collider meets the solid, so a ray along a diagonal is stopped at the first face.
  hull->convex = true;
  ASSERT_TRUE(Physics::Raycast(Ray({-10.0f, -10.0f, 0.0f}, Vector3(1.0f, 1.0f, 0.0f)), hit));
  ExpectNear(hit.point, {-2.0f, -2.0f, 0.0f});

  // Sphere under non-uniform scale: the largest factor.
  auto* sphere = Sphere("egg", {0.0f, 20.0f, 0.0f}, 0.5f);
  sphere->transform()->SetLocalScale({1.0f, 3.0f, 1.0f});
  EXPECT_FLOAT_EQ(sphere->worldRadius(), 1.5f);
  ASSERT_TRUE(Physics::Raycast(Ray({-10.0f, 20.0f, 0.0f}, Vector3::right()), hit));
  ExpectNear(hit.point, {-1.5f, 20.0f, 0.0f});
  // Squashed flat, a shape is never met.
  sphere->transform()->SetLocalScale({0.0f, 0.0f, 0.0f});
  hull->transform()->SetLocalScale({0.0f, 1.0f, 1.0f});
  EXPECT_FALSE(Physics::Raycast(Ray({-10.0f, 20.0f, 0.0f}, Vector3::right())));
  EXPECT_FALSE(Physics::Raycast(Ray({-10.0f, 0.5f, 0.2f}, Vector3::right())));
}

TEST_F(RaycastTest, CollidersLoadFromSceneFilesAndCopiesKeepTheirMesh) {
  engine::RegisterPhysicsComponents();
  GameObject* earth = engine::InstantiateFromJson(R"({"name": "Earth", "layer": 9,
      "components": [{"type": "SphereCollider", "fields": {"radius": 2, "center": {"y": 1}}},
                     {"type": "BoxCollider", "enabled": false, "fields": {"size": {"x": 3, "y": 3, "z": 3}, "isTrigger": true}}]})");
  auto* sphere = earth->GetComponent<engine::SphereCollider>();
  ASSERT_NE(sphere, nullptr);
  EXPECT_FLOAT_EQ(sphere->radius, 2.0f);
  EXPECT_EQ(sphere->center, Vector3(0.0f, 1.0f, 0.0f));
  auto* box = earth->GetComponent<engine::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->enabled());
  EXPECT_TRUE(box->isTrigger);
  EXPECT_EQ(box->size, Vector3(3.0f, 3.0f, 3.0f));

  auto* quad = GameObject::Create("quad");
  quad->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Mesh::GetBuiltin("Quad"));
  quad->AddComponent(std::string_view("MeshCollider"));
  GameObject* copy = engine::Object::Instantiate(quad);
  auto* filter = copy->GetComponent<engine::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  filter->SetSharedMesh(engine::Mesh::GetBuiltin("Sphere"));
  EXPECT_EQ(copy->GetComponent<engine::MeshCollider>()->sharedMesh(), engine::Mesh::GetBuiltin("Sphere"));
}

}  // namespace

namespace {

// Two unit cubes, one around (-2, -2, 0) and one around (2, 2, 0): concave taken together.
engine::Mesh* TwoCubes() {
  engine::Mesh* cube = Cube();
  std::vector<Vector3> v;
  std::vector<int> t;
  for (const Vector3& offset : {Vector3(-2.0f, -2.0f, 0.0f), Vector3(2.0f, 2.0f, 0.0f)}) {
    const int first = static_cast<int>(v.size());
    for (const Vector3& p : cube->vertices()) v.push_back(p + offset);
    for (int i : cube->triangles()) t.push_back(first + i);
  }
  cube->SetVertices(v);
  cube->SetTriangles(t);
  return cube;
}

TEST_F(RaycastTest, ConvexMeshColliderIsTheHullOfItsMesh) {
  auto* go = GameObject::Create("pair");
  auto* collider = go->AddComponent<engine::MeshCollider>();
  collider->SetSharedMesh(TwoCubes());
  const Ray between({-10.0f, 1.8f, 0.0f}, Vector3::right());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(between, hit));  // by triangles: the upper cube's left face
  ExpectNear(hit.point, {1.5f, 1.8f, 0.0f});
  collider->convex = true;
  // The hull's slanted side runs from (-2.5, -1.5) to (1.5, 2.5): x = y - 1.
  ASSERT_TRUE(Physics::Raycast(between, hit));
  ExpectNear(hit.point, {0.8f, 1.8f, 0.0f});
  ExpectNear(hit.normal, Vector3(-1.0f, 1.0f, 0.0f).normalized());
  EXPECT_EQ(hit.triangleIndex, -1);
  // The corner outside the hull but inside the bounds is empty.
  EXPECT_FALSE(Physics::Raycast(Ray({-2.2f, 2.2f, -10.0f}, Vector3::forward())));
  EXPECT_TRUE(Physics::Raycast(Ray({-1.0f, -1.2f, -10.0f}, Vector3::forward())));

  // A flat triangle: its outline, from either side.
  auto* flat = engine::New<engine::Mesh>();
  flat->SetVertices({{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {2.0f, 0.0f, 0.0f}});
  flat->SetTriangles({0, 1, 2});
  collider->SetSharedMesh(flat);
  for (float side : {-1.0f, 1.0f}) {
    ASSERT_TRUE(Physics::Raycast(Ray({0.5f, 0.5f, 5.0f * side}, Vector3(0.0f, 0.0f, -side)), hit));
    ExpectNear(hit.point, {0.5f, 0.5f, 0.0f});
    ExpectNear(hit.normal, {0.0f, 0.0f, side});
  }
  EXPECT_FALSE(Physics::Raycast(Ray({1.5f, 1.5f, -5.0f}, Vector3::forward())));  // in the bounds, off the triangle

  // A mesh a millimetre across keeps proper normals, by triangles and as a hull.
  engine::Mesh* tiny = Cube();
  std::vector<Vector3> small;
  for (const Vector3& p : tiny->vertices()) small.push_back(p * 0.001f);
  tiny->SetVertices(small);
  collider->SetSharedMesh(tiny);
  for (bool convex : {false, true}) {
    collider->convex = convex;
    ASSERT_TRUE(Physics::Raycast(Ray({0.0001f, 0.0002f, -1.0f}, Vector3::forward()), hit));
    ExpectNear(hit.point, {0.0001f, 0.0002f, -0.0005f}, 1e-6f);
    ExpectNear(hit.normal, {0.0f, 0.0f, -1.0f});
  }
  tiny->RecalculateNormals();
  EXPECT_NEAR(tiny->normals()[0].magnitude(), 1.0f, 1e-5f);
}

TEST(ConvexHull, HoldsEveryPointOnOrInsideItsFaces) {
  testsupport::Harness h;
  // Also a cloud of scattered points, each of the first hundred given twice.
  auto* cloud = engine::New<engine::Mesh>();
  std::vector<Vector3> scattered;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) & 0xffff) / 65535.0f - 0.5f;
  };
  for (int i = 0; i < 900; ++i) scattered.emplace_back(next(), next() * 3.0f, next());
  for (int i = 0; i < 100; ++i) scattered.push_back(scattered[static_cast<size_t>(i)]);
  cloud->SetVertices(scattered);
  for (engine::Mesh* mesh : {Cube(), engine::Mesh::GetBuiltin("Sphere"), TwoCubes(), engine::Mesh::CreateUVSphere(2.0f, 120, 60), cloud}) {
    SCOPED_TRACE(mesh->vertexCount());
    const auto planes = engine::ConvexHullPlanes(mesh->vertices());
    ASSERT_TRUE(planes.has_value());
    // Dense meshes are hulled through their extreme points: within a small part of their size.
    const bool dense = mesh->vertexCount() > 1024;
    const float tolerance = dense ? 0.01f * mesh->bounds().extents.magnitude() : 1e-4f;
    for (const Vector3& p : mesh->vertices()) {
      bool onSome = false;
      for (const engine::HullPlane& plane : *planes) {
        const float d = Vector3::Dot(plane.normal, p) - plane.offset;
        ASSERT_LE(d, tolerance);
        onSome = onSome || d > -tolerance;
      }
      if (mesh != cloud) {
        EXPECT_TRUE(onSome) << "every vertex of a convex mesh lies on its hull";
      }
    }
  }
  EXPECT_EQ(engine::ConvexHullPlanes(Cube()->vertices())->size(), 12u);
  EXPECT_FALSE(engine::ConvexHullPlanes(engine::Mesh::GetBuiltin("Quad")->vertices()).has_value());
  EXPECT_FALSE(engine::ConvexHullPlanes({Vector3::zero(), Vector3::one(), Vector3::one() * 2.0f, Vector3::one() * 3.0f}));
}

}  // namespace
