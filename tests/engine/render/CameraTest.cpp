// Cameras against hand-computed projections on a 200 x 100 screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/asset/RenderTexture.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneFile.h"
#include "tests/support/Harness.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Quaternion;
using engine::Rect;
using engine::Vector3;

// Compares conversions between world, viewport and screen points with numbers worked out by hand,
// then checks the matrices, the camera lookups and loading from scene JSON. The fixture sets the
// screen to 200 x 100, which gives a full-screen camera the aspect 2, and sets 1920 x 1080
// afterwards because the size is static state shared with other tests. Viewport points run from 0
// to 1 and screen points count pixels, both from the lower left. Their z is the distance in front
// of the camera, in world units.
void ExpectNear(const Vector3& actual, const Vector3& expected, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << actual.ToString();
  EXPECT_NEAR(actual.y, expected.y, eps) << actual.ToString();
  EXPECT_NEAR(actual.z, expected.z, eps) << actual.ToString();
}

class CameraTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  CameraTest() { engine::Screen::SetResolution(200, 100); }
  ~CameraTest() override { engine::Screen::SetResolution(1920, 1080); }

  // Tests that do not move the camera rely on it starting at the origin and looking along +z.
  Camera* MakeCamera(const char* name = "camera") {
    return GameObject::Create(name)->AddComponent<Camera>();
  }
};

TEST_F(CameraTest, PerspectiveProjectsPointsAsComputedByHand) {
  Camera* cam = MakeCamera();
  cam->fieldOfView = 90.0f;  // tan(45°) = 1: half the view is as high as the point is far
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);

  // (1, 0.5) at distance 2: half height 2, half width 4.
  ExpectNear(cam->WorldToViewportPoint({1.0f, 0.5f, 2.0f}), {0.625f, 0.625f, 2.0f});
  // The viewport's 0.625 times 200 and 100 pixels gives 125 and 62.5; the depth passes through
  // unchanged.
  ExpectNear(cam->WorldToScreenPoint({1.0f, 0.5f, 2.0f}), {125.0f, 62.5f, 2.0f});
  ExpectNear(cam->ScreenToWorldPoint({125.0f, 62.5f, 2.0f}), {1.0f, 0.5f, 2.0f});
  // The upper-left corner at distance 3: half height 3 and half width 6 give x = -6 and y = 3.
  ExpectNear(cam->ViewportToWorldPoint({0.0f, 1.0f, 3.0f}), {-6.0f, 3.0f, 3.0f});

  // Turned to look along +x from (0, 0, -10): its right is -z.
  cam->transform()->SetPosition({0.0f, 0.0f, -10.0f});
  cam->transform()->SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
  // The point lies 3 ahead and 1 up. With half height 3, y is (1/3 * 0.5 + 0.5) * 100 = 66.7.
  ExpectNear(cam->WorldToScreenPoint({3.0f, 1.0f, -10.0f}), {100.0f, 200.0f / 3.0f, 3.0f});
  // Going from z = -10 to -13 is 3 to the right. With half width 6, x is (3/6 * 0.5 + 0.5) * 200 =
  // 150.
  ExpectNear(cam->WorldToScreenPoint({3.0f, 0.0f, -13.0f}), {150.0f, 50.0f, 3.0f});
  ExpectNear(cam->ScreenToWorldPoint({150.0f, 50.0f, 3.0f}), {3.0f, 0.0f, -13.0f});
  // A point behind the camera has a negative depth.
  EXPECT_LT(cam->WorldToScreenPoint({-3.0f, 0.0f, -10.0f}).z, 0.0f);
}

TEST_F(CameraTest, OrthographicProjectsByItsSizeAndViewport) {
  Camera* cam = MakeCamera();
  cam->orthographic = true;
  cam->orthographicSize = 5.0f;  // half height 5, half width 10
  cam->transform()->SetPosition({0.0f, 0.0f, -10.0f});
  // x: 5 of 10 gives viewport 0.75, pixel 150. y: -2.5 of 5 gives 0.25, pixel 25. The depth is 0 -
  // (-10) = 10.
  ExpectNear(cam->WorldToScreenPoint({5.0f, -2.5f, 0.0f}), {150.0f, 25.0f, 10.0f});
  // The depth only moves the point along the view: -10 + 4 = -6, with x and y as before.
  ExpectNear(cam->ScreenToWorldPoint({150.0f, 25.0f, 4.0f}), {5.0f, -2.5f, -6.0f});

  // The right half of the screen: 100 x 100 pixels from x = 100, aspect 1.
  cam->rect = Rect(0.5f, 0.0f, 0.5f, 1.0f);
  EXPECT_EQ(cam->pixelRect(), Rect(100.0f, 0.0f, 100.0f, 100.0f));
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
  // Aspect 1 shrinks the half width from 10 to 5, so x = 5 now lies on the right edge.
  ExpectNear(cam->WorldToViewportPoint({5.0f, -2.5f, 0.0f}), {1.0f, 0.25f, 10.0f});
  // Screen points include the viewport's offset: 100 + 1 * 100 = 200.
  ExpectNear(cam->WorldToScreenPoint({5.0f, -2.5f, 0.0f}), {200.0f, 25.0f, 10.0f});

  // A viewport reaching past the screen is clipped to it; a set aspect wins until reset.
  cam->rect = Rect(0.5f, 0.5f, 1.0f, 1.0f);
  // The rect asks for 200 x 100 pixels from (100, 50), of which 100 x 50 are on the screen.
  EXPECT_EQ(cam->pixelRect(), Rect(100.0f, 50.0f, 100.0f, 50.0f));
  cam->SetAspect(4.0f);
  EXPECT_FLOAT_EQ(cam->aspect(), 4.0f);
  cam->ResetAspect();
  // The aspect comes from the clipped pixels, 100 / 50, not from the rect as it was set.
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(CameraTest, RaysStartOnTheNearPlane) {
  Camera* cam = MakeCamera();
  cam->fieldOfView = 90.0f;
  cam->nearClipPlane = 0.5f;
  const engine::Ray centre = cam->ScreenPointToRay({100.0f, 50.0f, 0.0f});
  ExpectNear(centre.origin, {0.0f, 0.0f, 0.5f});
  ExpectNear(centre.direction, {0.0f, 0.0f, 1.0f});
  // The upper-right corner: (2, 1, 1) scaled to the near plane.
  const engine::Ray corner = cam->ScreenPointToRay({200.0f, 100.0f, 0.0f});
  // The ray starts where it crosses the plane z = 0.5, not 0.5 along its own length: (2, 1, 1) *
  // 0.5.
  ExpectNear(corner.origin, {1.0f, 0.5f, 0.5f});
  ExpectNear(corner.direction, Vector3(2.0f, 1.0f, 1.0f).normalized());

  cam->orthographic = true;
  cam->orthographicSize = 5.0f;
  const engine::Ray ortho = cam->ViewportPointToRay({0.75f, 0.25f, 0.0f});
  // Orthographic rays are parallel, so the viewport point moves the origin instead of the
  // direction: x = (0.75 * 2 - 1) * 10 = 5 and y = (0.25 * 2 - 1) * 5 = -2.5.
  ExpectNear(ortho.origin, {5.0f, -2.5f, 0.5f});
  ExpectNear(ortho.direction, {0.0f, 0.0f, 1.0f});
}

TEST_F(CameraTest, TargetTextureGivesTheSizeAndAspect) {
  Camera* cam = MakeCamera();
  auto* target = engine::New<engine::RenderTexture>(64, 16);
  cam->SetTargetTexture(target);
  EXPECT_EQ(cam->pixelWidth(), 64);
  EXPECT_EQ(cam->pixelHeight(), 16);
  EXPECT_FLOAT_EQ(cam->aspect(), 4.0f);
  engine::Object::DestroyImmediate(target);
  // The camera must not keep a pointer to the destroyed texture; it goes back to the size of the
  // screen, 200 / 100.
  EXPECT_EQ(cam->targetTexture(), nullptr);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(CameraTest, MatricesAgreeWithTheConversions) {
  Camera* cam = MakeCamera();
  cam->transform()->SetPosition({1.0f, 2.0f, -5.0f});
  cam->transform()->SetRotation(Quaternion::Euler(10.0f, 30.0f, 0.0f));
  const Vector3 world(2.0f, 1.0f, 3.0f);
  // The product is kept as a Vector4 because the perspective divide below needs its w.
  const engine::Vector4 clip =
      cam->projectionMatrix() * engine::Vector4(cam->worldToCameraMatrix().MultiplyPoint(world).x,
                                                cam->worldToCameraMatrix().MultiplyPoint(world).y,
                                                cam->worldToCameraMatrix().MultiplyPoint(world).z, 1.0f);
  const Vector3 viewport = cam->WorldToViewportPoint(world);
  // Dividing by w gives -1 to 1 across the view; times 0.5 plus 0.5 turns that into the viewport's
  // 0 to 1.
  EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, viewport.x, 1e-4f);
  EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, viewport.y, 1e-4f);
  // For a perspective camera w is the distance in front of it, the same number the viewport point
  // carries as z.
  EXPECT_NEAR(clip.w, viewport.z, 1e-4f);
}

TEST_F(CameraTest, MainIsTheEnabledTaggedCameraAndAllAreByDepth) {
  Camera* ui = MakeCamera("ui");
  ui->depth = 5.0f;
  Camera* world = MakeCamera("world");
  world->depth = -1.0f;
  // Both cameras are enabled, but without the tag neither counts as main.
  EXPECT_EQ(Camera::main(), nullptr);
  world->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), world);
  // Lower depth comes first, so the order differs from that of creation.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{world, ui}));

  world->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{ui});
  world->SetEnabled(true);
  // The component is enabled again here, so it is the inactive object alone that hides the camera.
  world->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  world->gameObject()->SetActive(true);
  engine::Object::DestroyImmediate(world->gameObject());
  EXPECT_EQ(Camera::allCamerasCount(), 1);
}

TEST_F(CameraTest, LoadsFromASceneFile) {
  engine::RegisterRenderComponents();
  GameObject* go = engine::InstantiateFromJson(R"({"name": "Main Camera", "tag": "MainCamera",
      "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 3,
      "depth": 2, "cullingMask": 32, "clearFlags": 2, "rect": {"x": 0.25, "width": 0.5}}}]})");
  auto* cam = go->GetComponent<Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->typeName(), "Camera");
  EXPECT_TRUE(cam->orthographic);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 3.0f);
  EXPECT_FLOAT_EQ(cam->depth, 2.0f);
  EXPECT_EQ(cam->cullingMask, 32);
  EXPECT_EQ(cam->clearFlags, engine::CameraClearFlags::SolidColor);
  EXPECT_EQ(cam->rect, Rect(0.25f, 0.0f, 0.5f, 1.0f));  // missing members keep their defaults
  // The tag in the JSON is enough to make the loaded camera the main one.
  EXPECT_EQ(Camera::main(), cam);
}

}  // namespace
