// Meshes, mesh renderers and layers.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/asset/Material.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/LayerMask.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/Harness.h"

namespace {

using engine::Bounds;
using engine::Mesh;
using engine::Vector3;

// Checks mesh geometry and its validation, the world bounds of renderers, the copies made for
// single instances, layer names and masks, and box arithmetic. Built-in meshes are shared objects,
// so tests that change a mesh work on one from CreateQuad or on a copy. Bounds are built from a
// centre and a full size, while `extents` is half that size.
class MeshTest : public ::testing::Test, protected testsupport::Harness {};

TEST_F(MeshTest, BuiltInSphereFacesOutwardAndFitsItsBounds) {
  Mesh* sphere = Mesh::GetBuiltin("Sphere");
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(Mesh::GetBuiltin("Sphere"), sphere);
  // An unknown name gives null instead of a substitute mesh.
  EXPECT_EQ(Mesh::GetBuiltin("Cube"), nullptr);
  EXPECT_EQ(sphere->bounds(), Bounds(Vector3::zero(), Vector3(1.0f, 1.0f, 1.0f)));
  ASSERT_EQ(sphere->normals().size(), sphere->vertices().size());
  ASSERT_EQ(sphere->uv().size(), sphere->vertices().size());
  const auto& v = sphere->vertices();
  const auto& t = sphere->triangles();
  ASSERT_FALSE(t.empty());
  for (size_t i = 0; i < t.size(); i += 3) {
    // The cross product of two edges is normal to the triangle and has length zero if the triangle
    // has no area.
    const Vector3 n = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
    ASSERT_GT(n.magnitude(), 0.0f) << "empty triangle " << i / 3;
    // The sum of the corners points from the sphere's centre, the origin, towards the triangle. A
    // positive dot product therefore means that the winding faces outward.
    ASSERT_GT(Vector3::Dot(n, v[t[i]] + v[t[i + 1]] + v[t[i + 2]]), 0.0f) << "triangle " << i / 3 << " faces inward";
  }
}

TEST_F(MeshTest, QuadNormalsAndChecksOnTriangles) {
  Mesh* quad = Mesh::CreateQuad();
  std::vector<Vector3> normals = quad->normals();
  quad->RecalculateNormals();
  for (const Vector3& n : quad->normals()) EXPECT_EQ(n, Vector3::back());
  // Recalculating from the triangles has to reproduce the normals the quad was created with.
  EXPECT_EQ(quad->normals(), normals);

  // In turn: an index with no vertex, a count that is not a multiple of three, and fewer uvs than
  // vertices.
  EXPECT_THROW(quad->SetTriangles({0, 1, 4}), std::invalid_argument);
  EXPECT_THROW(quad->SetTriangles({0, 1}), std::invalid_argument);
  EXPECT_THROW(quad->SetUV({{0.0f, 0.0f}}), std::invalid_argument);
  // The refused calls left the two triangles in place.
  EXPECT_EQ(quad->triangles().size(), 6u);
  // Fewer vertices drop what would point past them; the bounds follow the vertices.
  quad->SetVertices({{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f}});
  EXPECT_TRUE(quad->triangles().empty());
  // The old normals are dropped as a whole, not cut down to three.
  EXPECT_TRUE(quad->normals().empty());
  // The vertices span 0 to 2 in x and 0 to 4 in y: centre (1, 2, 0), size (2, 4, 0).
  EXPECT_EQ(quad->bounds(), Bounds(Vector3(1.0f, 2.0f, 0.0f), Vector3(2.0f, 4.0f, 0.0f)));
}

TEST_F(MeshTest, RendererBoundsFollowRotationAndScale) {
  auto* go = engine::GameObject::Create("quad");
  go->AddComponent<engine::MeshFilter>()->SetSharedMesh(Mesh::GetBuiltin("Quad"));
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  go->transform()->SetPosition({1.0f, 2.0f, 3.0f});
  go->transform()->SetLocalScale({2.0f, 4.0f, 1.0f});
  go->transform()->SetRotation(engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
  const Bounds b = renderer->bounds();
  EXPECT_EQ(b.center, Vector3(1.0f, 2.0f, 3.0f));
  // Scaling makes the quad 2 wide and 4 high. The quarter turn about y moves the width from x to
  // z, which leaves half sizes of 0, 2 and 1.
  EXPECT_EQ(b.extents, Vector3(0.0f, 2.0f, 1.0f));
  // Without a mesh: nothing at the object's place.
  go->GetComponent<engine::MeshFilter>()->SetSharedMesh(nullptr);
  EXPECT_EQ(renderer->bounds(), Bounds(Vector3(1.0f, 2.0f, 3.0f), Vector3::zero()));
}

TEST_F(MeshTest, InstancesLeaveSharedAssetsAlone) {
  auto* shared = engine::New<engine::Material>("Standard");
  shared->SetName("Earth");
  auto* a = engine::GameObject::Create("a")->AddComponent<engine::MeshRenderer>();
  auto* b = engine::GameObject::Create("b")->AddComponent<engine::MeshRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);
  // The first call copies the shared material and puts the copy in this renderer's shared slot;
  // later calls return that same copy. `b` still points at the original.
  engine::Material* own = a->material();
  ASSERT_NE(own, shared);
  EXPECT_EQ(own->name(), "Earth (Instance)");
  EXPECT_EQ(a->material(), own);
  EXPECT_EQ(a->sharedMaterial(), own);
  own->SetRenderQueue(3000);
  EXPECT_EQ(b->sharedMaterial(), shared);
  EXPECT_NE(shared->renderQueue(), 3000);

  auto* filter = engine::GameObject::Create("f")->AddComponent<engine::MeshFilter>();
  // With no shared mesh there is nothing to copy, so the result is null.
  EXPECT_EQ(filter->mesh(), nullptr);
  filter->SetSharedMesh(Mesh::GetBuiltin("Quad"));
  Mesh* copy = filter->mesh();
  ASSERT_NE(copy, Mesh::GetBuiltin("Quad"));
  EXPECT_EQ(filter->mesh(), copy);
  EXPECT_EQ(copy->vertices(), Mesh::GetBuiltin("Quad")->vertices());
}

// Layer names are static state, so the reset near the end keeps "Track" out of other tests.
TEST(LayerMask, NamesNumbersAndMasks) {
  using engine::LayerMask;
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("Track"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);
  EXPECT_EQ(LayerMask::LayerToName(4), "Water");
  // A layer without a name and a number out of range both read as the empty string.
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  EXPECT_EQ(LayerMask::LayerToName(32), "");
  // An unknown name adds no bit: 32 | 16 = 48.
  EXPECT_EQ(LayerMask::GetMask({"UI", "Water", "nope"}), (1 << 5) | (1 << 4));

  LayerMask::SetLayerName(31, "Track");
  EXPECT_EQ(LayerMask::NameToLayer("Track"), 31);
  // Bit 31 is the sign bit, so this mask is negative as an int. A test such as `mask > 0` would
  // miss the layer.
  EXPECT_EQ(LayerMask::GetMask({"Track"}), static_cast<int>(1u << 31));
  EXPECT_TRUE(LayerMask::Contains(LayerMask::GetMask({"Track"}), 31));
  // The name already belongs to layer 31, and one name may not stand for two layers. 32 is past
  // the last layer.
  EXPECT_THROW(LayerMask::SetLayerName(8, "Track"), std::invalid_argument);
  EXPECT_THROW(LayerMask::SetLayerName(32, "X"), std::out_of_range);
  LayerMask::ResetLayerNames();
  EXPECT_EQ(LayerMask::NameToLayer("Track"), -1);
  // Layer 2 is "Ignore Raycast", left out of the default mask.
  EXPECT_FALSE(LayerMask::Contains(LayerMask::kDefaultRaycastLayers, 2));
  EXPECT_TRUE(LayerMask::Contains(LayerMask::kDefaultRaycastLayers, 0));
}

TEST(Bounds, RayEntryContainmentAndGrowth) {
  Bounds b(Vector3::zero(), Vector3(2.0f, 2.0f, 2.0f));
  // The box spans -1 to 1, so a ray from z = -5 enters it at z = -1, after 4 units.
  EXPECT_FLOAT_EQ(*b.IntersectRay(engine::Ray({0.0f, 0.0f, -5.0f}, Vector3::forward())), 4.0f);
  // A ray that starts inside reports 0, not the distance to where it leaves.
  EXPECT_FLOAT_EQ(*b.IntersectRay(engine::Ray(Vector3::zero(), Vector3::up())), 0.0f);
  // This ray passes above the top at y = 1; the next one starts beyond the box and points away
  // from it.
  EXPECT_FALSE(b.IntersectRay(engine::Ray({0.0f, 2.0f, -5.0f}, Vector3::forward())));
  EXPECT_FALSE(b.IntersectRay(engine::Ray({0.0f, 0.0f, 5.0f}, Vector3::forward())));
  EXPECT_TRUE(b.Contains({1.0f, 1.0f, 1.0f}));
  EXPECT_FALSE(b.Contains({1.0f, 1.1f, 1.0f}));
  b.Encapsulate(Vector3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(b.min(), Vector3(-1.0f, -1.0f, -1.0f));
  EXPECT_EQ(b.max(), Vector3(3.0f, 1.0f, 1.0f));
  // The other box spans 3 to 5 in x. Touching at x = 3 counts as intersecting.
  EXPECT_TRUE(b.Intersects(Bounds(Vector3(4.0f, 0.0f, 0.0f), Vector3(2.0f, 2.0f, 2.0f))));
  // From x = 5 to the face at 3 is 2, squared 4.
  EXPECT_FLOAT_EQ(b.SqrDistance({5.0f, 0.0f, 0.0f}), 4.0f);
}

}  // namespace
