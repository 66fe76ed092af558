#pragma once
// Camera: a view into the scene. It projects with a perspective (vertical field of view) or an
// orthographic (half-height) projection onto its viewport, a normalised rectangle of its target:
// the screen (Screen) or a render texture.
//
// Coordinates: world points are 3D; viewport points are (0,0) at the lower-left and (1,1) at the
// upper-right corner of the camera's viewport; screen points are pixels of the target with the
// origin at its lower-left corner. In both, z is the distance in front of the camera along its
// forward axis, in world units. The camera's scale plays no part.
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/render/Ray.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera final : public Behaviour {
 public:
  Camera();
  ~Camera() override;

  static void DeclareFields(FieldList<Camera>& f);

  // The first enabled camera on an active object tagged "MainCamera" (in creation order), or null.
  static Camera* main();
  // Enabled cameras on active objects, by depth (ties in creation order).
  static std::vector<Camera*> allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in world units
  float fieldOfView = 60.0f;      // vertical, in degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;  // drawing order: lower first
  Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
  int cullingMask = -1;  // the layers it draws (LayerMask bits)
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f};

  RenderTexture* targetTexture() const;
  void SetTargetTexture(RenderTexture* texture);

  // Width over height of the viewport in pixels, unless set; ResetAspect goes back to that.
  float aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  void ResetAspect() { aspect_ = 0.0f; }

  // The viewport in pixels of the target (rect clamped to the target).
  Rect pixelRect() const;
  void SetPixelRect(const Rect& pixels);
  int pixelWidth() const;
  int pixelHeight() const;

  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // From the near plane through the point, away from the camera (z of the point is ignored).
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;

  // For the renderer: camera space looks down -z (as OpenGL does), the projection is OpenGL's.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  Matrix4x4 projectionMatrix() const;

 private:
  // The target's size in pixels.
  float targetWidth() const;
  float targetHeight() const;
  // Camera-local point (x right, y up, z forward) of a viewport point.
  Vector3 ViewportToLocal(const Vector3& viewport) const;

  Ref<RenderTexture> targetTexture_;
  float aspect_ = 0.0f;  // 0: from the viewport
};

}  // namespace engine
