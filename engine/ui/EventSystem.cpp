/*
 * Turns pointer samples into UI events once a frame. For each sample, Process casts a ray through
 * canvases and colliders, keeps the best hit, then runs press, release, hover and drag steps that
 * send events to handlers near that hit. State carried between frames lives in one record per
 * pointer id, plus the selected object. Handlers may destroy objects or disable the system at any
 * moment, so objects are held through Ref and looked up again, and every step returns false once
 * the system is gone or was disabled, which ends the whole pass.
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


namespace {

// Presses of the same handler closer together than this count up clickCount.
constexpr double kMultiClickTime = 0.3;

// Kept in the order the systems were enabled; current() relies on that order.
std::vector<Ref<EventSystem>>& Systems() {
  static std::vector<Ref<EventSystem>> systems;
  return systems;
}

// An overlay has no camera and so no view rectangle: every point counts as inside.
bool InView(const Camera* camera, const Vector2& point) {
  return camera == nullptr || camera->pixelRect().Contains(point);
}

// Pre-order walk: the order in which a canvas draws its graphics.
void CollectGraphics(Transform* t, const Vector2& point, const Camera* camera, int sortingOrder, int& depth,
                     std::vector<RaycastResult>& out) {
  GameObject* go = t->gameObject();
  // Returning here also skips the whole subtree below an inactive object.
  if (!go->activeInHierarchy()) return;
  for (Component* c : go->components()) {
    auto* graphic = dynamic_cast<Graphic*>(c);
    if (graphic == nullptr) continue;
    // Counted before the checks below, so skipped graphics use up a number too and depth remains
    // the true position in the draw order across the whole root canvas.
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
    // When the point has no counterpart on the rectangle's plane, worldPosition and distance keep
    // their zero defaults.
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
  // A hit without a camera comes from an overlay canvas and beats any hit seen through a camera.
  if ((ca == nullptr) != (cb == nullptr)) return ca == nullptr;
  if (ca != nullptr && cb != nullptr && ca != cb && ca->depth != cb->depth) return ca->depth > cb->depth;
  if (a.isUi != b.isUi) return a.isUi;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  if (a.depth != b.depth) return a.depth > b.depth;
  // Collider hits leave sortingOrder and depth at 0, so among colliders of one camera this line
  // decides: a hit at distance 3 comes before one at 7.
  return a.distance < b.distance;
}

// An object counts as its own ancestor: if a lies above b, the result is a itself. Objects in
// separate trees give null.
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
  // Destroyed systems are dropped first, so the loop can dereference every remaining entry.
  std::erase_if(systems, [](const Ref<EventSystem>& s) { return s.get() == nullptr; });
  // Searched from the back: of several enabled systems, the one enabled last is current, and an
  // earlier one takes over when that one is disabled.
  for (auto it = systems.rbegin(); it != systems.rend(); ++it)
    if ((*it)->isActiveAndEnabled()) return it->get();
  return nullptr;
}

void EventSystem::OnEnable() {
  Systems().emplace_back(this);
  Engine* engine = Engine::Current();
  if (engine == nullptr) return;
  // The hook holds a Ref rather than `this`, so a call after the system's destruction finds null
  // and does nothing.
  Ref<EventSystem> self(this);
  hook_ = engine->AddFrameHook(FramePhase::UIEvents, [self] {
    EventSystem* system = self.get();
    // Every enabled system has its own hook, but only the current one reads input; otherwise each
    // event would be sent once per system.
    if (system == nullptr || system != current()) return;
    const std::vector<PointerSample> pointers = system->ReadInput();
    system->Process(pointers);
  });
}

void EventSystem::OnDisable() {
  // Tells event steps still on the call stack that their pointer records have been dropped; see
  // Still.
  ++disables_;
  std::erase_if(Systems(), [this](const Ref<EventSystem>& s) { return s.get() == nullptr || s.get() == this; });
  if (hook_ != 0)
    if (Engine* engine = Engine::Current()) engine->RemoveFrameHook(hook_);
  hook_ = 0;
  // Pointers over or pressed on objects are left without their exits: a later system starts fresh.
  pointers_.clear();
}

// Comparing the counter also catches a handler that disables the system and enables it again: it
// would look active, yet its pointer records are gone. Callers take `disables` before running
// handlers.
bool EventSystem::Still(const Ref<EventSystem>& self, uint64_t disables) {
  const EventSystem* system = self.get();
  return system != nullptr && system->disables_ == disables;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  BaseEventData data;
  SetSelectedGameObject(object, data);
}

void EventSystem::SetSelectedGameObject(GameObject* object, BaseEventData& data) {
  // Selecting the object that is already selected sends neither deselect nor select.
  if (selected_.get() == object) return;
  // Held as a Ref because the deselect handler may destroy the new object; the selection then ends
  // up empty and no select event is sent.
  const Ref<GameObject> next(object);
  const Ref<EventSystem> self(this);
  if (GameObject* old = selected_.get()) ExecuteEvents::Execute<IDeselectHandler>(old, data, &IDeselectHandler::OnDeselect);
  if (self.get() == nullptr) return;  // the deselect handler destroyed the system
  // Changed only after the deselect handler ran, so that handler still sees the old object as
  // selected.
  selected_ = next;
  if (GameObject* go = next.get()) ExecuteEvents::Execute<ISelectHandler>(go, data, &ISelectHandler::OnSelect);
}

// Answers from the hit stored when the pointer was last processed, without a new ray cast. An
// unknown pointer is over nothing, and a collider hit does not count.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end() || it->second == nullptr) return false;
  const RaycastResult& hit = it->second->data.pointerCurrentRaycast;
  return hit.isValid() && hit.isUi;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
  results.clear();
  const Vector2 point = eventData.position;
  // Layouts must match the present screen and cameras before points are tested against them.
  Canvas::RefreshAll();
  for (Canvas* canvas : Canvas::allCanvases()) {
    // The walk from a root canvas already reaches the graphics of nested canvases; starting again
    // at those would list them twice.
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
    // A layer must be seen by the camera and accepted by the raycaster; the ignore-raycast layer
    // is always taken out.
    const int mask = camera->cullingMask & caster->eventMask & ~Physics::IgnoreRaycastLayer;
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
  // The stable sort keeps hits that compare equal in the order they were gathered.
  std::stable_sort(results.begin(), results.end(), Better);
}

void EventSystem::Process(const std::vector<PointerSample>& pointers) {
  const Ref<EventSystem> self(this);
  const uint64_t mark = disables_;
  for (const PointerSample& sample : pointers) {
    // A lifted finger's record stays (it has left everything), so its next tap can count clicks.
    std::shared_ptr<PointerState>& slot = pointers_[sample.id];
    if (slot == nullptr) slot = std::make_shared<PointerState>();
    // This second owner keeps the record alive during the handlers: OnDisable clears the map,
    // which would otherwise free the state being worked on.
    const std::shared_ptr<PointerState> state = slot;
    if (!ProcessPointer(sample, *state) || !Still(self, mark)) return;
  }
  // Sent once per pass after all pointers, even when there were none, so the selected object hears
  // from the system each frame.
  if (GameObject* selected = selected_.get()) {
    BaseEventData data;
    ExecuteEvents::Execute<IUpdateSelectedHandler>(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);
  }
}

// Runs one sample through press, release, hover and drag, in that order; a sample that is both
// pressed and released goes through both steps. Returns false when the system did not survive a
// handler, and the caller must then stop.
bool EventSystem::ProcessPointer(const PointerSample& sample, PointerState& state) {
  PointerEventData& data = state.data;
  data.pointerId = sample.id;
  data.Reset();
  // A press starts without movement: a finger last lifted at (100, 100) that lands at (500, 300)
  // would otherwise report a jump of (400, 200).
  data.delta = sample.pressed ? Vector2::zero() : sample.position - data.position;
  data.position = sample.position;
  data.button = PointerEventData::InputButton::Left;

  std::vector<RaycastResult> hits;
  RaycastAll(data, hits);
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult() : hits.front();
  if (sample.pressed && !ProcessPress(data)) return false;
  if (sample.released) {
    if (!ProcessRelease(data)) return false;
    if (sample.removed) {
      if (!HandleEnterExit(data, nullptr)) return false;
      data.pointerCurrentRaycast.Clear();  // a lifted finger is over nothing
      return true;
    }
  }
  // Touches hover only while down; the mouse always.
  if (sample.id == -1 || sample.held)
    if (!HandleEnterExit(data, data.pointerCurrentRaycast.gameObject.get())) return false;
  if (sample.held && !sample.released) return ProcessDrag(data);
  return true;
}

// The object under the pointer, read again after every handler: a handler may destroy it at once.
GameObject* EventSystem::Over(const PointerEventData& data) { return data.pointerCurrentRaycast.gameObject.get(); }

// Sends selection, enter and down events, then records who took the press for ProcessRelease and
// which object may be dragged for ProcessDrag.
bool EventSystem::ProcessPress(PointerEventData& data) {
  const Ref<EventSystem> self(this);
  const uint64_t mark = disables_;
  data.eligibleForClick = true;
  data.delta = Vector2::zero();
  data.dragging = false;
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;

  // Selection moves to the select handler of the press (nothing selected when there is none).
  SetSelectedGameObject(ExecuteEvents::GetEventHandler<ISelectHandler>(Over(data)), data);
  if (!Still(self, mark)) return false;

  // Hover is brought up to date here, so an object gets its enter event before its down event.
  if (data.pointerEnter.get() != Over(data) && !HandleEnterExit(data, Over(data))) return false;

  const Ref<GameObject> downHandler(ExecuteEvents::GetEventHandler<IPointerDownHandler>(Over(data)));
  if (GameObject* target = downHandler.get()) {
    ExecuteEvents::Execute<IPointerDownHandler>(target, data, &IPointerDownHandler::OnPointerDown);
    if (!Still(self, mark)) return false;
  }
  // Read again because the down handler may have destroyed its own object. Without a down handler
  // the nearest click handler takes the press, so that ProcessRelease can match it.
  GameObject* pressed = downHandler.get();
  if (pressed == nullptr) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(Over(data));

  const double now = Time::unscaledTime();
  // With presses of one object at 10.0, 10.2 and 10.6 seconds, the gaps are 0.2 and 0.4, so
  // clickCount goes 1, 2 and back to 1.
  if (pressed != nullptr && pressed == data.lastPress.get() && now - data.clickTime < kMultiClickTime) ++data.clickCount;
  else data.clickCount = 1;
  data.clickTime = static_cast<float>(now);

  data.pointerPress = pressed;
  data.rawPointerPress = Over(data);
  // Outlives the release, which clears pointerPress, so the next press can be compared with it.
  data.lastPress = pressed;

  GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(Over(data));
  // Only a candidate so far: `dragging` stays false until ProcessDrag sees enough movement.
  data.pointerDrag = drag;
  if (drag != nullptr)
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  return Still(self, mark);
}

// The up event goes to the object that took the press, wherever the pointer is now. A click
// follows only if the click handler under the pointer is that same object and no drag has
// cancelled it.
bool EventSystem::ProcessRelease(PointerEventData& data) {
  const Ref<EventSystem> self(this);
  const uint64_t mark = disables_;
  if (GameObject* pressed = data.pointerPress.get()) {
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, data, &IPointerUpHandler::OnPointerUp);
    if (!Still(self, mark)) return false;
  }
  // Looked up after the up handler, which may have destroyed or rearranged what lies under the
  // pointer.
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(Over(data));
  GameObject* pressed = data.pointerPress.get();
  if (pressed != nullptr && pressed == clickHandler && data.eligibleForClick) {
    data.pointerClick = pressed;
    ExecuteEvents::Execute<IPointerClickHandler>(pressed, data, &IPointerClickHandler::OnPointerClick);
    if (!Still(self, mark)) return false;
  }
  data.eligibleForClick = false;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
  // A candidate whose drag never began gets no end event.
  if (GameObject* drag = data.pointerDrag.get(); drag != nullptr && data.dragging) {
    ExecuteEvents::Execute<IEndDragHandler>(drag, data, &IEndDragHandler::OnEndDrag);
    if (!Still(self, mark)) return false;
  }
  data.dragging = false;
  data.pointerDrag = nullptr;
  // pointerEnter still dates from an earlier step, so the pointer may have moved off it with this
  // sample. Everything is exited first, then the new chain is entered from its root down to the
  // object found now.
  if (Over(data) != data.pointerEnter.get()) {
    if (!HandleEnterExit(data, nullptr)) return false;
    return HandleEnterExit(data, Over(data));
  }
  return true;
}

bool EventSystem::ProcessDrag(PointerEventData& data) {
  const Ref<EventSystem> self(this);
  const uint64_t mark = disables_;
  const Ref<GameObject> drag(data.pointerDrag.get());
  // A pointer held still sends no drag events, even in the middle of a drag.
  if (drag.get() == nullptr || !data.IsPointerMoving()) return true;
  if (!data.dragging) {
    const float threshold = static_cast<float>(pixelDragThreshold);
    // Compares squares to avoid a root: with a threshold of 10, a move of (6, 8) gives 36 + 64 =
    // 100 and just starts the drag.
    const bool far = (data.pressPosition - data.position).sqrMagnitude() >= threshold * threshold;
    // ProcessPress sets useDragThreshold before the potential-drag event, so a handler of that
    // event can clear it and have the drag begin at the first movement.
    if (!data.useDragThreshold || far) {
      ExecuteEvents::Execute<IBeginDragHandler>(drag.get(), data, &IBeginDragHandler::OnBeginDrag);
      if (!Still(self, mark)) return false;
      // Set after the begin handler, which therefore still sees `dragging` as false; the first
      // drag event follows in this same call.
      data.dragging = true;
    }
  }
  if (!data.dragging) return true;
  // A drag takes the pointer over: the press ends without a click.
  if (GameObject* pressed = data.pointerPress.get(); pressed != nullptr && pressed != drag.get()) {
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, data, &IPointerUpHandler::OnPointerUp);
    if (!Still(self, mark)) return false;
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  // Read again from the data, since the handlers above may have destroyed or replaced the drag
  // target.
  if (GameObject* target = data.pointerDrag.get()) ExecuteEvents::Execute<IDragHandler>(target, data, &IDragHandler::OnDrag);
  return Still(self, mark);
}

// Moves the hover state to `enterObject`, or to nothing when it is null. If either end is missing,
// everything hovered is exited first; otherwise only the parts of the two parent chains that
// differ get events.
bool EventSystem::HandleEnterExit(PointerEventData& data, GameObject* enterObject) {
  const Ref<EventSystem> self(this);
  const uint64_t mark = disables_;
  const Ref<GameObject> enter(enterObject);
  GameObject* old = data.pointerEnter.get();
  if (enter.get() == nullptr || old == nullptr) {
    // Innermost first: up from the entered object, then whatever else is still hovered.
    std::vector<Ref<GameObject>> hovered = data.hovered;
    std::vector<GameObject*> order;
    // New entries are appended to `hovered`, so after a move from A to B below a shared Panel it
    // reads Panel, B. Climbing from the old object restores the innermost-first order.
    for (Transform* t = old ? old->transform() : nullptr; t != nullptr; t = t->parent())
      for (const Ref<GameObject>& h : hovered)
        if (h.get() == t->gameObject()) order.push_back(t->gameObject());
    // Picks up hovered objects that are no longer above the old one, for instance after it was
    // destroyed or given another parent, so they still get their exit.
    for (const Ref<GameObject>& h : hovered)
      if (h.get() != nullptr && std::find(order.begin(), order.end(), h.get()) == order.end()) order.push_back(h.get());
    std::vector<Ref<GameObject>> refs(order.begin(), order.end());
    // Emptied before the handlers run; the exits work from the copy in `refs`.
    data.hovered.clear();
    for (const Ref<GameObject>& h : refs) {
      if (GameObject* go = h.get()) ExecuteEvents::Execute<IPointerExitHandler>(go, data, &IPointerExitHandler::OnPointerExit);
      if (!Still(self, mark)) return false;
    }
    if (enter.get() == nullptr) {
      data.pointerEnter = nullptr;
      return true;
    }
    // With no old object there is no common root, so the whole chain up to the root is entered
    // below.
    old = nullptr;
  }
  if (old == enter.get()) return true;
  // Both chains are taken before any handler runs: a handler may destroy objects on them at once.
  GameObject* common = FindCommonRoot(old, enter.get());
  std::vector<Ref<GameObject>> exited;
  for (Transform* t = old ? old->transform() : nullptr; t != nullptr; t = t->parent()) {
    // Moving from button A to button B in one panel exits A and enters B; the panel and its
    // parents stay hovered and hear nothing.
    if (common != nullptr && t->gameObject() == common) break;
    exited.emplace_back(t->gameObject());
  }
  std::vector<Ref<GameObject>> entered;
  for (Transform* t = enter->transform(); t != nullptr; t = t->parent()) {
    if (common != nullptr && t->gameObject() == common) break;
    entered.emplace_back(t->gameObject());
  }
  for (const Ref<GameObject>& ref : exited) {
    GameObject* go = ref.get();
    if (go == nullptr) continue;
    ExecuteEvents::Execute<IPointerExitHandler>(go, data, &IPointerExitHandler::OnPointerExit);
    if (!Still(self, mark)) return false;
    // Removes the exited object and also any entry whose object has since been destroyed.
    std::erase_if(data.hovered, [&ref](const Ref<GameObject>& h) { return h.get() == nullptr || h == ref; });
  }
  // Changed between the two loops: exit handlers see the old object here, enter handlers the new
  // one.
  data.pointerEnter = enter;
  for (const Ref<GameObject>& ref : entered) {
    GameObject* go = ref.get();
    if (go == nullptr) continue;
    // Recorded before the enter handler runs, so the object is already listed as hovered when it
    // gets the event and will be exited later.
    data.hovered.push_back(ref);
    ExecuteEvents::Execute<IPointerEnterHandler>(go, data, &IPointerEnterHandler::OnPointerEnter);
    if (!Still(self, mark)) return false;
  }
  return true;
}

}  // namespace engine
