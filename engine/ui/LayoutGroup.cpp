/*
 * Runs the layout passes over a tree of UI objects and decides when a group needs them.
 * LayoutRebuilder makes four ordered walks: sizes are gathered from the deepest objects up, then
 * positions are set from the root down, first horizontally and then vertically. A LayoutGroup
 * takes part in both kinds: it lists its children in the first walk and stores its totals per axis
 * for its parent to read. Its LateUpdate starts a rebuild at its own rectangle, and the final walk
 * clears the dirty flags.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/object/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Holds one entry per rectangle: a second claim on the same one is merged by OR, so claiming
// AnchoredPositionX and then SizeDeltaX leaves both flags set. The driver argument is not
// recorded.
void DrivenRectTransformTracker::Add(const Object*, RectTransform* rect, DrivenTransformProperties properties) {
  if (rect == nullptr || properties == DrivenTransformProperties::None) return;
  for (Entry& entry : entries_) {
    if (entry.rect.get() == rect) {
      entry.properties = entry.properties | properties;
      return;
    }
  }
  entries_.push_back(Entry{Ref<RectTransform>(rect), properties});
}

void DrivenRectTransformTracker::Clear() { entries_.clear(); }

DrivenTransformProperties DrivenRectTransformTracker::DrivenOn(const RectTransform* rect) const {
  for (const Entry& entry : entries_)
    if (entry.rect.get() == rect && rect != nullptr) return entry.properties;
  return DrivenTransformProperties::None;
}

void LayoutGroup::DeclareFields(FieldList<LayoutGroup>&) {}

RectTransform* LayoutGroup::rectTransform() const {
  return gameObject() ? dynamic_cast<RectTransform*>(gameObject()->transform()) : nullptr;
}

void LayoutGroup::CollectChildren() {
  rectChildren_.clear();
  lastChildren_.clear();
  Transform* self = gameObject() ? gameObject()->transform() : nullptr;
  if (self == nullptr) return;
  // Two lists come out of one pass. lastChildren_ gets an entry for each child in sibling order,
  // rectChildren_ just those that take part in the layout. A disabled LayoutElement cannot exclude
  // its object.
  for (Transform* child : self->children()) {
    lastChildren_.emplace_back(dynamic_cast<RectTransform*>(child));
    auto* rect = dynamic_cast<RectTransform*>(child);
    if (rect == nullptr || !child->gameObject()->activeInHierarchy()) continue;
    const auto* element = child->gameObject()->GetComponent<LayoutElement>();
    if (element != nullptr && element->isActiveAndEnabled() && element->ignoreLayout) continue;
    rectChildren_.push_back(rect);
  }
}

void LayoutGroup::CalculateLayoutInputHorizontal() { CollectChildren(); }

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  // The totals are two-element arrays, so another axis is dropped before it can index past them.
  if (axis < 0 || axis > 1) return;
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = totalPreferred;
  totalFlexible_[axis] = totalFlexible;
}

void LayoutGroup::OnEnable() { SetDirty(); }

void LayoutGroup::OnDisable() {
  m_Tracker.Clear();
  SetDirty();
}

void LayoutGroup::LateUpdate() {
  // A child added, removed, (de)activated or reordered since the last rebuild needs a new layout.
  if (!dirty_) {
    Transform* self = gameObject()->transform();
    size_t active = 0;
    bool changed = self->childCount() != static_cast<int>(lastChildren_.size());
    for (int i = 0; !changed && i < self->childCount(); ++i) {
      if (lastChildren_[static_cast<size_t>(i)].get() != self->GetChild(i)) changed = true;
      else if (self->GetChild(i)->gameObject()->activeInHierarchy()) ++active;
    }
    if (!changed) {
      size_t laidOut = 0;
      for (RectTransform* r : rectChildren_) laidOut += r != nullptr ? 1 : 0;
      changed = active != laidOut;
    }
    if (!changed) return;
  }
  // The walk also reaches the groups below and clears their flags. Without a RectTransform nothing
  // runs and the flag stays set.
  if (RectTransform* rect = rectTransform()) LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
}

namespace {

// Inactive objects end the walk for their whole subtree. The child list is copied first, so a
// callback that changes the hierarchy does not disturb this loop.
template <class F>
void ForEachBehaviour(Transform* t, bool deepestFirst, F&& f) {
  if (t == nullptr || !t->gameObject()->activeInHierarchy()) return;
  if (!deepestFirst)
    for (Component* c : t->gameObject()->components()) f(c);
  const std::vector<Transform*> children = t->children();
  for (Transform* child : children) ForEachBehaviour(child, deepestFirst, f);
  if (deepestFirst)
    for (Component* c : t->gameObject()->components()) f(c);
}

// Components that are not Behaviours cannot be switched off and count as enabled.
bool Enabled(Component* c) {
  auto* b = dynamic_cast<Behaviour*>(c);
  return b == nullptr || b->isActiveAndEnabled();
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (root == nullptr) return;
  // Deepest first, because a parent sums up sizes its children must already have reported.
  ForEachBehaviour(root, true, [](Component* c) {
    if (auto* e = dynamic_cast<ILayoutElement*>(c); e != nullptr && Enabled(c)) e->CalculateLayoutInputHorizontal();
  });
  ForEachBehaviour(root, false, [](Component* c) {
    if (auto* l = dynamic_cast<ILayoutController*>(c); l != nullptr && Enabled(c)) l->SetLayoutHorizontal();
  });
  // Heights come after the widths are set, so an element may derive its height from its final
  // width.
  ForEachBehaviour(root, true, [](Component* c) {
    if (auto* e = dynamic_cast<ILayoutElement*>(c); e != nullptr && Enabled(c)) e->CalculateLayoutInputVertical();
  });
  ForEachBehaviour(root, false, [](Component* c) {
    if (auto* l = dynamic_cast<ILayoutController*>(c); l != nullptr && Enabled(c)) l->SetLayoutVertical();
  });
  // Runs last and without the Enabled check: a SetDirty made during the passes is cleared too, as
  // is the flag of a disabled group.
  ForEachBehaviour(root, false, [](Component* c) {
    if (auto* g = dynamic_cast<LayoutGroup*>(c)) g->dirty_ = false;
  });
}

}  // namespace engine
