/*
 * Turns pointer samples into enter, exit, press, click, drag and selection events. A frame hook of
 * the system chosen by current() reads the input and hands it to Process, which takes each sample
 * through ProcessPointer: ray cast, press, release, hover, then drag. One PointerEventData per
 * pointer id stays in pointers_ and carries the state from frame to frame. Handlers may destroy
 * objects or the system itself, so the record holds its objects as Refs and Process checks the
 * system between samples.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <functional>

#include "engine/json/Fields.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

ENGINE_COMPONENT(EventSystem);
ENGINE_COMPONENT(PhysicsRaycaster);

namespace {

// Presses of the same handler closer together than this count up clickCount.
constexpr double kMultiClickTime = 0.3;

std::vector<Ref<EventSystem>>& Systems() {
  static std::vector<Ref<EventSystem>> systems;
  return systems;
}

bool InView(const Camera* camera, const Vector2& point) {
  // A null camera means an overlay, which has no view rectangle to test against.
  return camera == nullptr || camera->pixelRect().Contains(point);
}

// Pre-order walk: the order in which a canvas draws its graphics.
void CollectGraphics(Transform* t, const Vector2& point, const Camera* camera, int sortingOrder, int& depth,
                     std::vector<RaycastResult>& out) {
  GameObject* go = t->gameObject();
  // An inactive object hides its whole subtree and uses up no depth numbers.
  if (!go->activeInHierarchy()) return;
  for (Component* c : go->components()) {
    auto* graphic = dynamic_cast<Graphic*>(c);
    if (graphic == nullptr) continue;
    // The number is taken before the filters, so graphics that ignore rays still count and depth
    // follows the draw order. `depth` is shared through the recursion: a parent gets 0, its first
    // child 1, that child's child 2, the second child 3.
    const int order = depth++;
    if (!graphic->raycastTarget || !graphic->isActiveAndEnabled()) continue;
    if (!graphic->Raycast(point, camera)) continue;
    RaycastResult r;
    r.gameObject = go;
    r.depth = order;
    r.sortingOrder = sortingOrder;
    r.isUi = true;
    r.eventCamera = const_cast<Camera*>(camera);
    r.screenPosition = point;
    // If the point has no place on the rectangle's plane, the hit still counts, with worldPosition
    // and distance left at zero.
    if (auto world = RectTransformUtility::ScreenPointToWorldPointInRectangle(graphic->rectTransform(), point, camera)) {
      r.worldPosition = *world;
      const Ray ray = RectTransformUtility::ScreenPointToRay(camera, point);
      r.distance = Vector3::Distance(ray.origin, *world);
    }
    r.worldNormal = t->rotation() * Vector3::back();
    out.push_back(r);
  }
  for (Transform* child : t->children()) CollectGraphics(child, point, camera, sortingOrder, depth, out);
}

// Best first: higher camera depth, overlay canvases, UI before colliders, higher sorting order,
// later drawn, nearer.
bool Better(const RaycastResult& a, const RaycastResult& b) {
  const Camera* ca = a.eventCamera.get();
  const Camera* cb = b.eventCamera.get();
  if ((ca == nullptr) != (cb == nullptr)) return ca == nullptr;
  // Different cameras of equal depth fall through to the tests below.
  if (ca != nullptr && cb != nullptr && ca != cb && ca->depth != cb->depth) return ca->depth > cb->depth;
  if (a.isUi != b.isUi) return a.isUi;
  // A graphic at sorting order 1 and depth 0 beats one at order 0 and depth 50.
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  if (a.depth != b.depth) return a.depth > b.depth;
  // Collider hits leave sortingOrder and depth at 0, so distance decides among those of one
  // camera.
  return a.distance < b.distance;
}

// Finds the nearest shared ancestor, counting the objects themselves: when `b` lies below `a` the
// result is `a`. It is null when either is null or they are in separate trees.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  for (Transform* ta = a->transform(); ta != nullptr; ta = ta->parent())
    for (Transform* tb = b->transform(); tb != nullptr; tb = tb->parent())
      if (ta == tb) return ta->gameObject();
  return nullptr;
}

}  // namespace

// ---- data ----

GameObject* BaseEventData::selectedObject() const {
  EventSystem* system = EventSystem::current();
  return system ? system->currentSelectedGameObject() : nullptr;
}

void BaseEventData::SetSelectedObject(GameObject* object) const {
  if (EventSystem* system = EventSystem::current()) system->SetSelectedGameObject(object);
}

void PhysicsRaycaster::DeclareFields(FieldList<PhysicsRaycaster>& f) { f("eventMask", &PhysicsRaycaster::eventMask); }

void EventSystem::DeclareFields(FieldList<EventSystem>& f) { f("pixelDragThreshold", &EventSystem::pixelDragThreshold); }

// ---- the system ----

EventSystem* EventSystem::current() {
  auto& systems = Systems();
  std::erase_if(systems, [](const Ref<EventSystem>& s) { return s.get() == nullptr; });
  // Searching from the back makes the most recently enabled system win; when it is disabled, the
  // one enabled before it takes over.
  for (auto it = systems.rbegin(); it != systems.rend(); ++it)
    if ((*it)->isActiveAndEnabled()) return it->get();
  return nullptr;
}

void EventSystem::OnEnable() {
  Systems().emplace_back(this);
  Engine* engine = Engine::Current();
  if (engine == nullptr) return;
  Ref<EventSystem> self(this);
  // Each enabled system has its own hook, and the current() test keeps the others idle. The lambda
  // holds a Ref instead of `this`, so it can tell when the system is gone.
  hook_ = engine->AddFrameHook(FramePhase::UIEvents, [self] {
    EventSystem* system = self.get();
    if (system == nullptr || system != current()) return;
    const std::vector<PointerSample> pointers = system->ReadInput();
    system->Process(pointers);
  });
}

void EventSystem::OnDisable() {
  std::erase_if(Systems(), [this](const Ref<EventSystem>& s) { return s.get() == nullptr || s.get() == this; });
  if (hook_ != 0)
    if (Engine* engine = Engine::Current()) engine->RemoveFrameHook(hook_);
  hook_ = 0;
  // Pointers over or pressed on objects are left without their exits: a later system starts fresh.
  pointers_.clear();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  BaseEventData data;
  SetSelectedGameObject(object, data);
}

void EventSystem::SetSelectedGameObject(GameObject* object, BaseEventData& data) {
  if (selected_.get() == object) return;
  // OnDeselect runs while selected_ still holds the old object, OnSelect after it holds the new
  // one. A selection made inside OnDeselect is overwritten by the next line.
  if (GameObject* old = selected_.get()) ExecuteEvents::Execute<IDeselectHandler>(old, data, &IDeselectHandler::OnDeselect);
  selected_ = object;
  if (object != nullptr) ExecuteEvents::Execute<ISelectHandler>(object, data, &ISelectHandler::OnSelect);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return false;
  const RaycastResult& hit = it->second.data.pointerCurrentRaycast;
  // A pointer over a collider gives false here: only graphics count.
  return hit.isValid() && hit.isUi;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
  results.clear();
  const Vector2 point = eventData.position;
  // Layout is brought up to date first, so the hits are tested against the current screen and
  // camera, not those of the last LateUpdate.
  Canvas::RefreshAll();
  for (Canvas* canvas : Canvas::allCanvases()) {
    // The walk from the root reaches graphics of nested canvases as well; casting into those
    // separately would list them twice.
    if (!canvas->isRootCanvas()) continue;
    const Camera* camera = canvas->eventCamera();
    if (camera != nullptr && !camera->isActiveAndEnabled()) continue;
    if (!InView(camera, point)) continue;
    int depth = 0;
    CollectGraphics(canvas->transform(), point, camera, canvas->sortingOrder, depth, results);
  }
  for (PhysicsRaycaster* caster : Object::FindObjectsOfType<PhysicsRaycaster>()) {
    if (!caster->isActiveAndEnabled()) continue;
    Camera* camera = caster->GetComponent<Camera>();
    if (camera == nullptr || !camera->isActiveAndEnabled() || !InView(camera, point)) continue;
    const Ray ray = camera->ScreenPointToRay(Vector3(point.x, point.y, 0.0f));
    // A layer has to be in both masks to be hit, and the ignore-raycast layer is taken out
    // whatever they say.
    const int mask = camera->cullingMask & caster->eventMask & ~Physics::IgnoreRaycastLayer;
    // The reach is the distance between the clip planes: near 0.3 and far 1000 give 999.7.
    for (const RaycastHit& hit : Physics::RaycastAll(ray, camera->farClipPlane - camera->nearClipPlane, mask)) {
      Collider* collider = hit.collider();
      if (collider == nullptr) continue;
      RaycastResult r;
      r.gameObject = collider->gameObject();
      r.distance = hit.distance;
      r.worldPosition = hit.point;
      r.worldNormal = hit.normal;
      r.screenPosition = point;
      r.eventCamera = camera;
      results.push_back(r);
    }
  }
  // A stable sort keeps full ties in the order they were collected: canvases in list order, then
  // the physics casters.
  std::stable_sort(results.begin(), results.end(), Better);
}

void EventSystem::Process(const std::vector<PointerSample>& pointers) {
  Ref<EventSystem> self(this);
  for (const PointerSample& sample : pointers) {
    if (self.get() == nullptr) return;  // a handler destroyed the system
    // A lifted finger's record stays (it has left everything), so its next tap can count clicks.
    ProcessPointer(sample, pointers_[sample.id]);
  }
  if (self.get() == nullptr) return;
  if (GameObject* selected = selected_.get()) {
    BaseEventData data;
    ExecuteEvents::Execute<IUpdateSelectedHandler>(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);
  }
}

void EventSystem::ProcessPointer(const PointerSample& sample, PointerState& state) {
  PointerEventData& data = state.data;
  data.pointerId = sample.id;
  data.Reset();
  // A press has no movement. Without this, a finger lifted at x = 100 and put down at x = 500
  // would report a jump of 400 pixels.
  data.delta = sample.pressed ? Vector2::zero() : sample.position - data.position;
  data.position = sample.position;
  data.button = PointerEventData::InputButton::Left;

  std::vector<RaycastResult> hits;
  RaycastAll(data, hits);
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult() : hits.front();
  // Press comes before release, so a tap that begins and ends within one sample still makes a
  // click.
  if (sample.pressed) ProcessPress(data);
  if (sample.released) {
    ProcessRelease(data);
    if (sample.removed) {
      HandleEnterExit(data, nullptr);
      data.pointerCurrentRaycast.Clear();  // a lifted finger is over nothing
      return;
    }
  }
  // Touches hover only while down; the mouse always.
  if (sample.id == -1 || sample.held) HandleEnterExit(data, data.pointerCurrentRaycast.gameObject.get());
  // A released pointer is left out because ProcessRelease has already ended its drag.
  if (sample.held && !sample.released) ProcessDrag(data);
}

// The object under the pointer, read again after every handler: a handler may destroy it at once.
GameObject* EventSystem::Over(const PointerEventData& data) { return data.pointerCurrentRaycast.gameObject.get(); }

void EventSystem::ProcessPress(PointerEventData& data) {
  data.eligibleForClick = true;
  data.delta = Vector2::zero();
  data.dragging = false;
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;

  // Selection moves to the select handler of the press (nothing selected when there is none).
  SetSelectedGameObject(ExecuteEvents::GetEventHandler<ISelectHandler>(Over(data)), data);

  // A finger does not hover before it lands, so its enter events are sent here, ahead of
  // OnPointerDown.
  if (data.pointerEnter.get() != Over(data)) HandleEnterExit(data, Over(data));

  const Ref<GameObject> downHandler(ExecuteEvents::GetEventHandler<IPointerDownHandler>(Over(data)));
  if (GameObject* target = downHandler.get())
    ExecuteEvents::Execute<IPointerDownHandler>(target, data, &IPointerDownHandler::OnPointerDown);
  // The down handler takes the press, otherwise the click handler does. The Ref is read again
  // because OnPointerDown may have destroyed its own object.
  GameObject* pressed = downHandler.get();
  if (pressed == nullptr) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(Over(data));

  const double now = Time::unscaledTime();
  // Each press is timed against the one before it: presses at 1.0, 1.2 and 1.6 seconds on one
  // object give counts of 1, 2 and 1.
  if (pressed != nullptr && pressed == data.lastPress.get() && now - data.clickTime < kMultiClickTime) ++data.clickCount;
  else data.clickCount = 1;
  data.clickTime = static_cast<float>(now);

  data.pointerPress = pressed;
  data.rawPointerPress = Over(data);
  // Unlike pointerPress, this outlives the release, so the next press has something to compare
  // with.
  data.lastPress = pressed;

  GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(Over(data));
  // This is only a candidate; ProcessDrag starts the drag once the pointer moves. The handler
  // called below may clear useDragThreshold to have it start at the first movement.
  data.pointerDrag = drag;
  if (drag != nullptr)
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::ProcessRelease(PointerEventData& data) {
  if (GameObject* pressed = data.pointerPress.get())
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, data, &IPointerUpHandler::OnPointerUp);
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(Over(data));
  // Read again, since OnPointerUp may have destroyed the object.
  GameObject* pressed = data.pointerPress.get();
  // A click needs the object that took the press to be the click handler under the pointer now. If
  // a child took the press as down handler and only its parent handles clicks, the two differ and
  // no click is sent.
  if (pressed != nullptr && pressed == clickHandler && data.eligibleForClick) {
    data.pointerClick = pressed;
    ExecuteEvents::Execute<IPointerClickHandler>(pressed, data, &IPointerClickHandler::OnPointerClick);
  }
  data.eligibleForClick = false;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
  // OnEndDrag follows the click and is sent only for a drag that really began; `dragging` is still
  // true while both handlers run.
  if (GameObject* drag = data.pointerDrag.get(); drag != nullptr && data.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(drag, data, &IEndDragHandler::OnEndDrag);
  data.dragging = false;
  data.pointerDrag = nullptr;
  // Going through null exits everything hovered first, so ancestors shared by both objects get an
  // exit and a new enter here, unlike in a direct move.
  if (Over(data) != data.pointerEnter.get()) {
    HandleEnterExit(data, nullptr);
    HandleEnterExit(data, Over(data));
  }
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  GameObject* drag = data.pointerDrag.get();
  if (drag == nullptr || !data.IsPointerMoving()) return;
  if (!data.dragging) {
    const float threshold = static_cast<float>(pixelDragThreshold);
    // Measured from the press position, so slow movement adds up over frames. With a threshold of
    // 10, an offset of (6, 8) gives 36 + 64 = 100 and starts the drag.
    const bool far = (data.pressPosition - data.position).sqrMagnitude() >= threshold * threshold;
    if (!data.useDragThreshold || far) {
      // `dragging` is still false during OnBeginDrag; the first OnDrag follows in the same call.
      ExecuteEvents::Execute<IBeginDragHandler>(drag, data, &IBeginDragHandler::OnBeginDrag);
      data.dragging = true;
    }
  }
  if (!data.dragging) return;
  // A drag takes the pointer over: the press ends without a click.
  if (GameObject* pressed = data.pointerPress.get(); pressed != nullptr && pressed != drag) {
    // Reached only when press and drag belong to different objects. When one object has both, it
    // keeps its press and can still be clicked on release, after the drag.
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  // Read again because OnBeginDrag or OnPointerUp may have destroyed the dragged object.
  if (GameObject* target = data.pointerDrag.get()) ExecuteEvents::Execute<IDragHandler>(target, data, &IDragHandler::OnDrag);
}

// Moves the pointer from data.pointerEnter to `enter`, where null means leaving everything.
// Between two live objects, shared ancestors get no event: going from B to its sibling C exits B
// and enters C, and their parent hears nothing.
void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* enter) {
  GameObject* old = data.pointerEnter.get();
  // `old` is also null when the entered object was destroyed while its ancestors are still in
  // `hovered`. Those get their exits here, and the code below then enters the new chain from
  // scratch.
  if (enter == nullptr || old == nullptr) {
    // Innermost first: up from the entered object, then whatever else is still hovered.
    std::vector<Ref<GameObject>> hovered = data.hovered;
    std::vector<GameObject*> order;
    for (Transform* t = old ? old->transform() : nullptr; t != nullptr; t = t->parent())
      for (const Ref<GameObject>& h : hovered)
        if (h.get() == t->gameObject()) order.push_back(t->gameObject());
    for (const Ref<GameObject>& h : hovered)
      if (h.get() != nullptr && std::find(order.begin(), order.end(), h.get()) == order.end()) order.push_back(h.get());
    // The list goes back into Refs before the first event, so an object destroyed by an earlier
    // exit handler is skipped.
    std::vector<Ref<GameObject>> refs(order.begin(), order.end());
    data.hovered.clear();
    for (const Ref<GameObject>& h : refs)
      if (GameObject* go = h.get()) ExecuteEvents::Execute<IPointerExitHandler>(go, data, &IPointerExitHandler::OnPointerExit);
    if (enter == nullptr) {
      data.pointerEnter = nullptr;
      return;
    }
    old = nullptr;
  }
  if (old == enter) return;
  // With no old object there is no common root, and the walk below enters everything up to the top
  // of the tree.
  GameObject* common = FindCommonRoot(old, enter);
  if (old != nullptr) {
    for (Transform* t = old->transform(); t != nullptr; t = t->parent()) {
      if (common != nullptr && t->gameObject() == common) break;
      GameObject* go = t->gameObject();
      ExecuteEvents::Execute<IPointerExitHandler>(go, data, &IPointerExitHandler::OnPointerExit);
      std::erase_if(data.hovered, [go](const Ref<GameObject>& h) { return h.get() == nullptr || h.get() == go; });
    }
  }
  data.pointerEnter = enter;
  // The chain is collected before the first event, so a handler that changes a parent does not
  // alter who is entered.
  std::vector<GameObject*> entered;
  for (Transform* t = enter->transform(); t != nullptr; t = t->parent()) {
    if (common != nullptr && t->gameObject() == common) break;
    entered.push_back(t->gameObject());
  }
  for (GameObject* go : entered) {
    data.hovered.emplace_back(go);
    ExecuteEvents::Execute<IPointerEnterHandler>(go, data, &IPointerEnterHandler::OnPointerEnter);
  }
}

}  // namespace engine
