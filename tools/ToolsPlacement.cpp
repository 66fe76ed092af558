// Scene-object and UI placement members of Tools: bulk changes over object trees, component types
// by name, and conversions between world, screen and UI-rectangle points.
#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/asset/Material.h"
#include "engine/effects/Effects.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/PostProcessVolume.h"
#include "engine/effects/UIMirror.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/LayerMask.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "tools/Tools.h"

namespace vantaro {

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Hands the pointer back, so a check can stand inside the expression that uses it. A null raises
// invalid_argument with the name in `what`.
template <class T>
T* Require(T* object, const char* what) {
  if (object == nullptr) throw std::invalid_argument(std::string(what) + " is missing");
  return object;
}

// `root` and every descendant whose own active flag is set, below active ancestors only.
void ForEachInTree(GameObject* root, const std::function<void(GameObject*)>& visit) {
  // The root is visited even when it is inactive itself; only the flags of its descendants are
  // tested.
  visit(root);
  for (engine::Transform* child : root->transform()->children()) {
    GameObject* go = child->gameObject();
    if (go != nullptr && go->activeSelf()) ForEachInTree(go, visit);
  }
}

// Collects everything before the caller acts, so adding or destroying components does not disturb
// the walk.
template <class T>
std::vector<T*> ComponentsInTree(GameObject* root) {
  std::vector<T*> out;
  ForEachInTree(root, [&out](GameObject* go) {
    for (T* component : go->GetComponents<T>()) out.push_back(component);
  });
  return out;
}

std::string Demangled(const std::type_index& type) {
  int status = 0;
  // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
  // fails, the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

bool InNamespace(const engine::ComponentType& type, std::string_view prefix) {
  // Searching backward from position 0 can match only at the start, which makes this a prefix
  // test.
  return Demangled(type.type()).rfind(prefix, 0) == 0;
}

// Compared type by type, since these share the engine namespace with the core types and a prefix
// could not tell them apart.
bool InEffectsModule(const engine::ComponentType& type) {
  return type.type() == typeid(engine::ParticleSystem) || type.type() == typeid(engine::PostProcessVolume) ||
         type.type() == typeid(engine::UIMirror);
}

}  // namespace

std::optional<std::string> Tools::GetType(std::string_view typeName) {
  // Has to come before the first lookup, so that the effect types can be found by name.
  engine::RegisterEffectComponents();
  constexpr std::string_view kEnginePrefix = "engine.";
  const engine::ComponentType* exact = engine::ComponentRegistry::Find(typeName);
  // The app's own types first, then the module holding particle systems.
  if (exact != nullptr && InNamespace(*exact, "vantaro::")) return exact->name();
  if (exact != nullptr && InEffectsModule(*exact)) return exact->name();
  // The engine's core types answer to their names with the engine prefix ("engine.BoxCollider").
  const std::string_view bare =
      typeName.substr(0, kEnginePrefix.size()) == kEnginePrefix ? typeName.substr(kEnginePrefix.size()) : typeName;
  // Here "engine.BoxCollider" is looked up as "BoxCollider". The namespace test keeps the
  // shortened name from reaching a type outside the engine.
  if (const engine::ComponentType* core = engine::ComponentRegistry::Find(bare);
      core != nullptr && InNamespace(*core, "engine::"))
    return core->name();
  // An exact match that fits none of the groups above still counts, but only after the engine's
  // core types had their turn.
  if (exact != nullptr) return exact->name();
  return std::nullopt;
}

engine::Component* Tools::GetOrAddComponent(GameObject* target, std::string_view className) {
  Require(target, "target");
  if (engine::Component* existing = target->GetComponent(className)) return existing;
  const std::optional<std::string> type = GetType(className);
  if (!type) throw std::invalid_argument("no component type named '" + std::string(className) + "'");
  // Asked again under the resolved name: "engine.BoxCollider" may miss at first although a
  // BoxCollider is there, and a second one would be added.
  if (engine::Component* existing = target->GetComponent(*type)) return existing;
  engine::Component* added = target->AddComponent(*type);
  if (added == nullptr) throw std::invalid_argument("cannot add a component of type '" + *type + "'");
  return added;
}

// Adds one convex MeshCollider for each mesh found in the tree, all of them on `go` itself. A
// BoxCollider already on `go` stops the call before anything is added.
void Tools::AddBoxCollider(GameObject* go) {
  Require(go, "go");
  if (go->GetComponent<engine::BoxCollider>() != nullptr) return;
  for (engine::MeshFilter* filter : ComponentsInTree<engine::MeshFilter>(go)) {
    auto* collider = go->AddComponent<engine::MeshCollider>();
    collider->convex = true;
    collider->SetSharedMesh(filter->sharedMesh());
  }
}

// Removes colliders of every kind, not only boxes. Those under inactive children stay, as the walk
// does not enter them.
void Tools::RemoveBoxCollider(GameObject* go) {
  for (engine::Collider* collider : ComponentsInTree<engine::Collider>(Require(go, "go")))
    engine::Object::Destroy(collider);
}

void Tools::SetSceneObjectLayer(GameObject* go, std::string_view layerName) {
  Require(go, "go");
  const int layer = engine::LayerMask::NameToLayer(layerName);
  // The name is resolved before the walk, so an unknown layer throws while the tree is still
  // unchanged.
  if (layer < 0) throw std::invalid_argument("no layer named '" + std::string(layerName) + "'");
  ForEachInTree(go, [layer](GameObject* node) { node->SetLayer(layer); });
}

// Works on material(), whereas SetRenderFloat writes to sharedMaterial(), where a change reaches
// each renderer that uses the same material.
void Tools::SetRenderQueue(GameObject* go, int queue) {
  for (engine::Renderer* renderer : ComponentsInTree<engine::Renderer>(Require(go, "go")))
    if (engine::Material* own = renderer->material()) own->SetRenderQueue(queue);
}

void Tools::SetRenderFloat(GameObject* go, std::string_view key, float value) {
  for (engine::Renderer* renderer : ComponentsInTree<engine::Renderer>(Require(go, "go")))
    if (engine::Material* shared = renderer->sharedMaterial()) shared->SetFloat(key, value);
}

void Tools::SetMat(GameObject* go, engine::Material* mat) {
  for (engine::Renderer* renderer : ComponentsInTree<engine::Renderer>(Require(go, "go"))) renderer->SetMaterial(mat);
}

void Tools::ParticleSetColor(GameObject* go, const engine::Color& color) {
  for (engine::ParticleSystem* particles : ComponentsInTree<engine::ParticleSystem>(Require(go, "go")))
    particles->main().startColor = color;
}

// Null both when the volume has no profile and when the profile has no depth of field; a missing
// volume throws.
std::shared_ptr<engine::DepthOfField> Tools::GetDepthOfField(engine::PostProcessVolume* volume) {
  Require(volume, "volume");
  return volume->profile ? volume->profile->depthOfField : nullptr;
}

// Takes x and y of worldPos directly as a screen point and ignores z; no camera projects it first,
// as World2UIPos does. A point that cannot be converted gives (0, 0), which looks the same as a
// real result there.
Vector2 Tools::FuckPoint(engine::RectTransform* rect, const Vector3& worldPos, engine::Camera* uiCamera) {
  return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(Require(rect, "rect"),
                                                                          Vector2(worldPos.x, worldPos.y), uiCamera)
      .value_or(Vector2());
}

// Converts in two steps with two cameras: worldCam projects the point to the screen, then uiCamera
// takes it into the rectangle. Without a worldCam the main camera is used, and it throws if there
// is none.
Vector2 Tools::World2UIPos(const Vector3& worldPos, engine::RectTransform* rect, engine::Camera* uiCamera,
                           engine::Camera* worldCam) {
  if (worldCam == nullptr) worldCam = Require(engine::Camera::main(), "main camera");
  const Vector2 screen = engine::RectTransformUtility::WorldToScreenPoint(worldCam, worldPos);
  return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(Require(rect, "rect"), screen, uiCamera)
      .value_or(Vector2());
}

// The way back from screen to world, on the plane of the rectangle. The z of screenPos is ignored,
// and a failed conversion gives the zero vector.
Vector3 Tools::ScreenPointToWorldPoint(engine::RectTransform* rect, const Vector3& screenPos, engine::Camera* uiCamera) {
  return engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(Require(rect, "rect"),
                                                                          Vector2(screenPos.x, screenPos.y), uiCamera)
      .value_or(Vector3());
}

// Lays `mid` like a line from one object to the other: centred between them, as wide as their
// distance, and turned along their difference. Its height stays.
void Tools::GetUIBetween(engine::Camera* cam, GameObject* a, GameObject* b, engine::RectTransform* mid) {
  Require(mid, "mid");
  auto* parent = dynamic_cast<engine::RectTransform*>(mid->parent());
  Require(parent, "the parent rectangle of mid");
  // Both points are brought into the space of mid's parent, so that their midpoint and distance
  // can be used for mid's own placement.
  const auto under = [parent, cam](GameObject* go, const char* what) {
    const Vector2 screen = engine::RectTransformUtility::WorldToScreenPoint(cam, Require(go, what)->transform()->position());
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, screen, cam).value_or(Vector2());
  };
  const Vector2 pa = under(a, "a");
  const Vector2 pb = under(b, "b");
  mid->SetAnchoredPosition((pa + pb) / 2.0f);
  const Vector2 d = pa - pb;
  // With pa (30, 40) and pb (0, 0) the middle is (15, 20), the width 50 and the angle about 53.13
  // degrees.
  mid->SetSizeDelta(Vector2(d.magnitude(), mid->rect().height));
  // The angle to the x axis, 0 for a degenerate difference.
  float angle = 0.0f;
  if (std::sqrt(static_cast<double>(d.sqrMagnitude())) >= 1e-15) {
    // Rounding can push the quotient slightly past 1, where acos gives NaN; the clamp prevents
    // that.
    const float cosine = std::clamp(d.x / d.magnitude(), -1.0f, 1.0f);
    angle = std::acos(cosine) * 57.29578f;
  }
  // acos yields 0 to 180 degrees and cannot tell up from down, so the sign comes from d.y: (30,
  // -40) turns to about -53.13.
  const float sign = d.y < 0.0f ? -1.0f : 1.0f;
  mid->SetLocalRotation(engine::Quaternion::Euler(0.0f, 0.0f, angle * sign));
}

}  // namespace vantaro
