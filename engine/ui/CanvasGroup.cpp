/*
 * Decides whether an object may be hit by rays or take input, by climbing from it through the
 * enabled groups above. Both queries share one walk, which ends at the first group that says no,
 * or after an object holding a group that ignores its parents.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/json/Fields.h"
#include "engine/object/Transform.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {


void CanvasGroup::DeclareFields(FieldList<CanvasGroup>& f) {
  f("alpha", &CanvasGroup::alpha)("interactable", &CanvasGroup::interactable)(
      "blocksRaycasts", &CanvasGroup::blocksRaycasts)("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {

// Visits the enabled groups from `object` upward until one ignores its parents; `visit` returns
// false to stop early.
template <class F>
void ForGroups(const GameObject* object, F&& visit) {
  for (Transform* t = object ? object->transform() : nullptr; t != nullptr; t = t->parent()) {
    bool stop = false;
    for (Component* c : t->gameObject()->components()) {
      auto* group = dynamic_cast<CanvasGroup*>(c);
      if (group == nullptr || !group->enabled()) continue;
      if (!visit(*group)) return;
      // Only noted here, so other groups on the same object still get their say before the climb
      // ends.
      if (group->ignoreParentGroups) stop = true;
    }
    if (stop) return;
  }
}

}  // namespace

bool CanvasGroup::BlocksRaycastsAt(const GameObject* object) {
  bool blocks = true;
  // The assignment's value is also the visitor's answer: the first group that is off ends the
  // walk. Without groups, or for a null object, the result stays true.
  ForGroups(object, [&](const CanvasGroup& g) { return blocks = g.blocksRaycasts; });
  return blocks;
}

bool CanvasGroup::InteractableAt(const GameObject* object) {
  bool interactable = true;
  ForGroups(object, [&](const CanvasGroup& g) { return interactable = g.interactable; });
  return interactable;
}

}  // namespace engine
