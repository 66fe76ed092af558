/*
 * Fits the rectangle of a root canvas to the screen or to a camera's view, and lets other code
 * find the enabled canvases. OnEnable and OnDisable maintain one shared list, which allCanvases
 * prunes and filters. Refresh does the placing: on enabling, in LateUpdate and through RefreshAll.
 * A nested canvas takes its scale and event camera from the outermost enabled canvas above it, and
 * Refresh leaves its rectangle alone.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/json/Fields.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace engine {


namespace {

std::vector<Ref<Canvas>>& Enabled() {
  static std::vector<Ref<Canvas>> canvases;
  return canvases;
}

// The limit applies to the squared distance, so points less than 1e-6 apart count as equal.
bool Near(const Vector3& a, const Vector3& b) { return (a - b).sqrMagnitude() < 1e-12f; }

}  // namespace

void Canvas::DeclareFields(FieldList<Canvas>& f) {
  f("renderMode", &Canvas::renderMode)("worldCamera", &Canvas::worldCamera)("planeDistance", &Canvas::planeDistance)(
      "sortingOrder", &Canvas::sortingOrder);
}

void Canvas::Awake() {
  // A canvas is a rectangle: an object that carries one gets a RectTransform.
  if (dynamic_cast<RectTransform*>(transform()) == nullptr) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  Enabled().push_back(Ref<Canvas>(this));
  Refresh();
}

void Canvas::OnDisable() {
  std::erase_if(Enabled(), [this](const Ref<Canvas>& c) { return c.get() == nullptr || c.get() == this; });
}

void Canvas::LateUpdate() {
  if (isRootCanvas()) Refresh();
}

std::vector<Canvas*> Canvas::allCanvases() {
  std::vector<Canvas*> out;
  // Pruning first lets the loop below dereference each entry without a null check.
  std::erase_if(Enabled(), [](const Ref<Canvas>& c) { return c.get() == nullptr; });
  for (const Ref<Canvas>& c : Enabled())
    if (c->isActiveAndEnabled()) out.push_back(c.get());
  return out;
}

void Canvas::RefreshAll() {
  for (Canvas* canvas : allCanvases())
    if (canvas->isRootCanvas()) canvas->Refresh();
}

// The nearest enabled canvas, starting at the object itself; disabled ones are passed over. Null
// when there is none or the object is null.
Canvas* Canvas::Of(const GameObject* object) {
  for (Transform* t = object ? object->transform() : nullptr; t != nullptr; t = t->parent())
    if (auto* canvas = t->gameObject()->GetComponent<Canvas>(); canvas != nullptr && canvas->enabled()) return canvas;
  return nullptr;
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform() ? transform()->parent() : nullptr; t != nullptr; t = t->parent())
    if (auto* canvas = t->gameObject()->GetComponent<Canvas>(); canvas != nullptr && canvas->enabled()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  // Each enabled canvas further up replaces the last, so the topmost wins, where Of stops at the
  // nearest.
  Canvas* root = const_cast<Canvas*>(this);
  for (Transform* t = transform() ? transform()->parent() : nullptr; t != nullptr; t = t->parent())
    if (auto* canvas = t->gameObject()->GetComponent<Canvas>(); canvas != nullptr && canvas->enabled()) root = canvas;
  return root;
}

Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  // May be null here as well, so a null result does not prove overlay mode.
  return root->worldCamera.get();
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode == RenderMode::WorldSpace) return 1.0f;
  const auto* scaler = root->GetComponent<CanvasScaler>();
  if (scaler == nullptr || !scaler->enabled()) return 1.0f;
  // Without a camera, ScreenSpaceCamera falls back to the whole screen, as Refresh does too.
  const Camera* camera = root->renderMode == RenderMode::ScreenSpaceCamera ? root->worldCamera.get() : nullptr;
  if (camera != nullptr) {
    const Rect view = camera->pixelRect();
    return scaler->ScaleFor(view.width, view.height);
  }
  return scaler->ScaleFor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

void Canvas::Refresh() {
  RectTransform* rt = rectTransform();
  if (rt == nullptr || !isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
  const float scale = scaleFactor();
  const Camera* camera = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
  Rect view(0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  // Without a camera one unit is one pixel: a 1920x1080 screen puts the centre at (960, 540, 0).
  Vector3 position(view.width * 0.5f, view.height * 0.5f, 0.0f);
  Quaternion rotation = Quaternion::identity();
  float unitsPerPixel = 1.0f;
  if (camera != nullptr) {
    view = camera->pixelRect();
    const Transform* eye = camera->transform();
    const float distance = planeDistance;
    // The canvas centre sits on the view's centre ray, the canvas plane faces the camera.
    position = camera->ScreenToWorldPoint(Vector3(view.x + view.width * 0.5f, view.y + view.height * 0.5f, distance));
    rotation = eye->rotation();
    // The height in world units visible at the plane's distance. A 60 degree view at distance 100
    // shows about 115.5 units; over 1080 pixels that is about 0.107 units per pixel.
    const float viewHeight = camera->orthographic
                                 ? 2.0f * camera->orthographicSize
                                 : 2.0f * distance * std::tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad);
    unitsPerPixel = view.height > 0.0f ? viewHeight / view.height : 1.0f;
  }
  // Size in canvas units: scale 2 on 1920x1080 gives 960x540, which the local scale below enlarges
  // to fill the view again.
  const Vector2 size = scale > 0.0f ? Vector2(view.width / scale, view.height / scale) : Vector2::zero();
  // With both anchors in one point, sizeDelta is the full size. Each setter runs only on a
  // difference, so a settled canvas is not rewritten every frame.
  if (rt->anchorMin() != Vector2::zero()) rt->SetAnchorMin(Vector2::zero());
  if (rt->anchorMax() != Vector2::zero()) rt->SetAnchorMax(Vector2::zero());
  if (rt->pivot() != Vector2(0.5f, 0.5f)) rt->SetPivot(Vector2(0.5f, 0.5f));
  if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
  const float s = scale * unitsPerPixel;
  if (!Near(rt->position(), position)) rt->SetPosition(position);
  // The dot product of two equal unit quaternions is 1, so a value clearly below that means the
  // rotation has changed.
  if (Quaternion::Dot(rt->rotation(), rotation) < 1.0f - 1e-7f) rt->SetRotation(rotation);
  if (!Near(rt->localScale(), Vector3(s, s, s))) rt->SetLocalScale(Vector3(s, s, s));
}

}  // namespace engine
