/*
 * Turns the primary pointer's state into calls on the IMouseHandler components of one object.
 * Constructing a handler installs Deliver as a frame hook if none is alive; Deliver then picks a
 * target by raycast on press and keeps it until release. Drag and release go to that remembered
 * object, wherever the pointer is by then.
 */
#include "engine/ui/MouseEvents.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {

// One instance serves the whole process. The hook's closure owns the token, so when an engine
// drops its hooks the token expires and the next handler constructed installs a new one.
struct State {
  Ref<GameObject> pressed;
  std::weak_ptr<int> token;  // alive while the delivery hook of the running engine is installed
};

State& Current() {
  static State state;
  return state;
}

template <class F>
void ForHandlers(GameObject* go, F&& call) {
  if (go == nullptr) return;
  std::vector<Ref<Component>> refs;
  for (Component* c : go->components())
    if (dynamic_cast<IMouseHandler*>(c) != nullptr) refs.emplace_back(c);
  // Handlers are gathered as Refs before the first call, since a callback may destroy or disable
  // others; each is checked again just before its turn.
  for (const Ref<Component>& ref : refs) {
    Component* c = ref.get();
    if (c == nullptr) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c); b != nullptr && !b->isActiveAndEnabled()) continue;
    call(*dynamic_cast<IMouseHandler*>(c));
  }
}

void Deliver() {
  State& state = Current();
  const Vector3 mouse = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    GameObject* target = MouseEvents::ColliderUnder(mouse.x, mouse.y);
    // A press on nothing stores null, which silences the drags and the release that follow.
    state.pressed = target;
    ForHandlers(target, [](IMouseHandler& h) { h.OnMouseDown(); });
  } else if (Input::GetMouseButton(0)) {
    ForHandlers(state.pressed.get(), [](IMouseHandler& h) { h.OnMouseDrag(); });
  }
  if (Input::GetMouseButtonUp(0)) {
    GameObject* target = state.pressed.get();
    // Cleared before the callbacks, so pressed() is already null inside OnMouseUp.
    state.pressed = nullptr;
    if (target == nullptr) return;
    // OnMouseUp may destroy the object; the Ref lets the second round notice. The hit test comes
    // before it, so moving the object there does not change the outcome.
    Ref<GameObject> ref(target);
    const bool asButton = MouseEvents::ColliderUnder(mouse.x, mouse.y) == target;
    ForHandlers(target, [](IMouseHandler& h) { h.OnMouseUp(); });
    if (asButton) ForHandlers(ref.get(), [](IMouseHandler& h) { h.OnMouseUpAsButton(); });
  }
}

}  // namespace

IMouseHandler::IMouseHandler() {
  State& state = Current();
  if (!state.token.expired()) return;
  Engine* engine = Engine::Current();
  if (engine == nullptr) return;
  auto token = std::make_shared<int>(0);
  state.token = token;
  state.pressed = nullptr;
  engine->AddFrameHook(FramePhase::UIEvents, [token] { Deliver(); });
}

GameObject* MouseEvents::ColliderUnder(float x, float y) {
  std::vector<Camera*> cameras = Camera::allCameras();
  // Stable, so cameras of equal depth keep their order. A camera that hits nothing passes the
  // search on to the next.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth > b->depth; });
  for (const Camera* camera : cameras) {
    if (!camera->pixelRect().Contains(Vector2(x, y))) continue;
    const Ray ray = camera->ScreenPointToRay(Vector3(x, y, 0.0f));
    RaycastHit hit;
    if (Physics::Raycast(ray, hit, camera->farClipPlane, camera->cullingMask & ~Physics::IgnoreRaycastLayer))
      if (Collider* c = hit.collider()) return c->gameObject();
  }
  return nullptr;
}

GameObject* MouseEvents::pressed() { return Current().pressed.get(); }

}  // namespace engine
