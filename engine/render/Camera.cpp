/*
 * Keeps a list of the live cameras and converts points between world, viewport and screen. A world
 * point is first brought into the camera's local space, then divided by the half-size of the view
 * at its depth; ViewportToLocal undoes that division on the way back. Screen points differ from
 * viewport points only by the offset and size of pixelRect(). That rectangle also supplies the
 * aspect ratio, so a new target or rect changes the projection unless an aspect has been set.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/asset/RenderTexture.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

// Every live camera in creation order; the kernel is single-threaded.
std::vector<Camera*>& Cameras() {
  // Built on first use, so the list exists before the first camera adds itself, whatever the order
  // of static initialisation.
  static std::vector<Camera*> cameras;
  return cameras;
}

// Half the view's height at distance 1; a field of view of 90 degrees gives 1.
float TanHalfFov(float fovDegrees) { return std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f); }

}  // namespace

Camera::Camera() { Cameras().push_back(this); }

// The list holds raw pointers, so a camera must leave it here or main() and allCameras() would
// follow a dangling one.
Camera::~Camera() { std::erase(Cameras(), this); }

void Camera::DeclareFields(FieldList<Camera>& f) {
  f("orthographic", &Camera::orthographic)("orthographicSize", &Camera::orthographicSize)(
      "fieldOfView", &Camera::fieldOfView)("nearClipPlane", &Camera::nearClipPlane)(
      "farClipPlane", &Camera::farClipPlane)("depth", &Camera::depth)("rect", &Camera::rect)(
      "cullingMask", &Camera::cullingMask)("clearFlags", &Camera::clearFlags)(
      "backgroundColor", &Camera::backgroundColor)("targetTexture", &Camera::targetTexture_);
}

Camera* Camera::main() {
  for (Camera* camera : Cameras())
    if (camera->isActiveAndEnabled() && camera->CompareTag("MainCamera")) return camera;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* camera : Cameras())
    if (camera->isActiveAndEnabled()) out.push_back(camera);
  // The sort must be stable to keep cameras of equal depth in creation order.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

RenderTexture* Camera::targetTexture() const { return targetTexture_.get(); }
void Camera::SetTargetTexture(RenderTexture* texture) { targetTexture_ = texture; }

float Camera::targetWidth() const {
  if (const RenderTexture* t = targetTexture()) return static_cast<float>(t->width());
  return static_cast<float>(Screen::width());
}

float Camera::targetHeight() const {
  if (const RenderTexture* t = targetTexture()) return static_cast<float>(t->height());
  return static_cast<float>(Screen::height());
}

// Clamps the edges, not the size: edges at -0.5 and 0.5 on a target 1000 pixels wide give 0..500.
// The max calls turn an inverted rect into an empty one instead of one with negative size.
Rect Camera::pixelRect() const {
  const float x0 = std::clamp(rect.xMin(), 0.0f, 1.0f), x1 = std::clamp(rect.xMax(), 0.0f, 1.0f);
  const float y0 = std::clamp(rect.yMin(), 0.0f, 1.0f), y1 = std::clamp(rect.yMax(), 0.0f, 1.0f);
  const float w = targetWidth(), h = targetHeight();
  return Rect::MinMaxRect(x0 * w, y0 * h, std::max(x0, x1) * w, std::max(y0, y1) * h);
}

// Stores the rectangle as fractions of the current target, so it scales when the target changes
// size. Nothing is clamped until pixelRect() reads it, and a target without a size leaves rect as
// it was.
void Camera::SetPixelRect(const Rect& pixels) {
  const float w = targetWidth(), h = targetHeight();
  if (w <= 0.0f || h <= 0.0f) return;
  rect = Rect(pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h);
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

// A set aspect counts only when positive; an empty viewport gives 1 to avoid dividing by zero.
float Camera::aspect() const {
  if (aspect_ > 0.0f) return aspect_;
  const Rect pixels = pixelRect();
  return pixels.width > 0.0f && pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

// With a 90 degree field of view and aspect 1, the local point (1, 0, 2) has halfH = 2 and lands
// at (0.75, 0.5, 2). In perspective a point behind the camera has a negative halfH and comes out
// mirrored, so callers must look at the sign of z before using x and y.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Transform* t = transform();
  const Vector3 local = Quaternion::Inverse(t->rotation()) * (world - t->position());
  float halfH = orthographicSize;
  if (!orthographic) {
    // A point on the camera plane has no projection; keep the result finite.
    const float z = std::fabs(local.z) < 1e-7f ? std::copysign(1e-7f, local.z) : local.z;
    halfH = z * TanHalfFov(fieldOfView);
  }
  const float halfW = halfH * aspect();
  return Vector3(0.5f + 0.5f * local.x / halfW, 0.5f + 0.5f * local.y / halfH, local.z);
}

// Reverses the scaling in WorldToViewportPoint: (0.75, 0.5, 2) in that example gives back (1, 0,
// 2). In perspective a z of 0 puts every viewport point at the camera itself.
Vector3 Camera::ViewportToLocal(const Vector3& viewport) const {
  const float halfH = orthographic ? orthographicSize : viewport.z * TanHalfFov(fieldOfView);
  const float halfW = halfH * aspect();
  return Vector3((viewport.x * 2.0f - 1.0f) * halfW, (viewport.y * 2.0f - 1.0f) * halfH, viewport.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  const Transform* t = transform();
  return t->position() + t->rotation() * ViewportToLocal(viewport);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  const Rect p = pixelRect();
  return Vector3(p.x + v.x * p.width, p.y + v.y * p.height, v.z);
}

// An empty viewport yields 0 on that axis instead of a division by zero.
Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  const Rect p = pixelRect();
  return Vector3(p.width > 0.0f ? (s.x - p.x) / p.width : 0.0f, p.height > 0.0f ? (s.y - p.y) / p.height : 0.0f, s.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  const Transform* t = transform();
  const Quaternion rotation = t->rotation();
  const Vector3 onNear = ViewportToLocal(Vector3(viewport.x, viewport.y, nearClipPlane));
  // The perspective camera sits at the local origin, so the point on the near plane is also the
  // direction; this needs a nonzero nearClipPlane. Orthographic rays all run parallel to forward.
  const Vector3 direction = orthographic ? Vector3::forward() : onNear;
  return Ray(t->position() + rotation * onNear, rotation * direction);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

Matrix4x4 Camera::cameraToWorldMatrix() const {
  const Transform* t = transform();
  // The z flip acts first, turning camera space that looks down -z into the object's +z forward.
  // The unit scale keeps the object's own scale out.
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()) * Matrix4x4::Scale(Vector3(1.0f, 1.0f, -1.0f));
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
  const float a = aspect();
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
  return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

}  // namespace engine
